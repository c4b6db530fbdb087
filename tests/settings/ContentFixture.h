#pragma once
// A copy of the shipped content in a temporary folder that a test may change, and a game
// context whose settings load from it.

#include "platform/engine/GameContext.h"
#include "platform/engine/Log.h"
#include "settings/AssetDatabase.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

class ContentFixture : public ::testing::Test {
 public:
  void SetUp() override {
    namespace fs = std::filesystem;
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name)
      if (c == '/') c = '_';  // parameterised tests are named "Test/3"
    m_Dir = fs::temp_directory_path() / ("cs-content-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(m_Dir);
    fs::copy(COUNTERSTEER_CONTENT_DIR, m_Dir, fs::copy_options::recursive);
    GameBalance::AssetDatabase::Current().SetContentDir(m_Dir);
  }
  void TearDown() override { std::filesystem::remove_all(m_Dir); }

  nlohmann::json Read(const std::string& file) const {
    std::ifstream in(m_Dir / file);
    return nlohmann::json::parse(in);
  }
  void Write(const std::string& file, const nlohmann::json& value) const { WriteText(file, value.dump(2)); }
  void WriteText(const std::string& file, const std::string& text) const {
    std::filesystem::create_directories((m_Dir / file).parent_path());
    std::ofstream(m_Dir / file) << text;
  }
  // Changes one field of one file.
  void Set(const std::string& file, const std::string& field, const nlohmann::json& value) const {
    nlohmann::json j = Read(file);
    j[field] = value;
    Write(file, j);
  }
  void Remove(const std::string& file) const { std::filesystem::remove(m_Dir / file); }

  engine::GameContext m_Context;
  engine::ContextScope m_Scope{m_Context};
  std::filesystem::path m_Dir;
};
