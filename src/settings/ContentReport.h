#pragma once
// What loading or checking content found: faults (the content is wrong and must be fixed) and
// warnings (likely mistakes, such as unknown fields). Each names the file, the field and what is
// wrong, so a designer can fix it without reading code.

#include <string>
#include <vector>

namespace GameBalance {

struct ContentFault {
  std::string file;   // relative to the content folder, e.g. "cars/Coupe.json"
  std::string field;  // e.g. "m_AvailibleColors[2].m_Smoothness"; empty for the whole file
  std::string message;

  // "file: field: message" (the field part left out when empty).
  std::string ToString() const;
};

struct ContentReport {
  std::vector<ContentFault> faults;
  std::vector<ContentFault> warnings;

  bool Ok() const { return faults.empty(); }
  void Fault(std::string file, std::string field, std::string message) {
    faults.push_back({std::move(file), std::move(field), std::move(message)});
  }
  void Warn(std::string file, std::string field, std::string message) {
    warnings.push_back({std::move(file), std::move(field), std::move(message)});
  }
  void Append(const ContentReport& other) {
    faults.insert(faults.end(), other.faults.begin(), other.faults.end());
    warnings.insert(warnings.end(), other.warnings.begin(), other.warnings.end());
  }
};

}  // namespace GameBalance
