// Writes the relay fuzzer's seed corpus (Seeds.h) into a folder.
//   make_seeds DIR
// fuzz/run writes them into fuzz/seeds/ before fuzzing, so they always match the codec.

#include "Seeds.h"

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  for (const auto& seed : fuzzseeds::MakeSeeds()) {
    std::ofstream out(dir + "/" + seed.name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(seed.bytes.data()), static_cast<std::streamsize>(seed.bytes.size()));
    if (!out) {
      std::fprintf(stderr, "cannot write %s/%s\n", dir.c_str(), seed.name.c_str());
      return 1;
    }
  }
  return 0;
}
