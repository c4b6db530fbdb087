#pragma once
// One server region offered in the room list: its shown caption and the region token handed to
// the networking service (also what the player's choice is stored as).

#include <string>
#include <utility>

namespace GameBalance {

class ServerName {
 public:
  ServerName() = default;
  ServerName(std::string caption, std::string token)
      : m_ServerCaption(std::move(caption)), m_ServerToken(std::move(token)) {}

  const std::string& ServerCaption() const { return m_ServerCaption; }
  const std::string& ServerToken() const { return m_ServerToken; }

 private:
  std::string m_ServerCaption;
  std::string m_ServerToken;
};

}  // namespace GameBalance
