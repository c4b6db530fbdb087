#pragma once
// ads::AdRequest: what an ad load asks for. Built with AdRequest::Builder; a default request
// (Builder().Build()) asks with no options.
//
// The local provider records every request it serves (LocalProvider::Requests), so the
// targeting a component sends can be checked; it fills or fails by its settings, not by the
// targeting.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ads {

enum class Gender { Unknown, Male, Female };

struct Date {
  int year = 0;
  int month = 0;  // 1..12
  int day = 0;    // 1..31
  bool operator==(const Date&) const = default;
};

struct AdRequest {
  std::vector<std::string> testDevices;
  std::vector<std::string> keywords;
  Gender gender = Gender::Unknown;
  std::optional<Date> birthday;
  std::optional<bool> childDirected;  // none: not said
  std::map<std::string, std::string> extras;

  class Builder;
};

class AdRequest::Builder {
 public:
  Builder& AddTestDevice(std::string id) {
    m_Request.testDevices.push_back(std::move(id));
    return *this;
  }
  Builder& AddKeyword(std::string keyword) {
    m_Request.keywords.push_back(std::move(keyword));
    return *this;
  }
  Builder& SetGender(Gender gender) {
    m_Request.gender = gender;
    return *this;
  }
  Builder& SetBirthday(Date date) {
    m_Request.birthday = date;
    return *this;
  }
  Builder& TagForChildDirectedTreatment(bool childDirected) {
    m_Request.childDirected = childDirected;
    return *this;
  }
  Builder& AddExtra(std::string key, std::string value) {
    m_Request.extras[std::move(key)] = std::move(value);
    return *this;
  }
  AdRequest Build() const { return m_Request; }

 private:
  AdRequest m_Request;
};

}  // namespace ads
