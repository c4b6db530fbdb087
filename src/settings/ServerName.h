#pragma once
// One server region offered in the room list: its shown caption and the region token handed to
// the networking service (also what the player's choice is stored as), and where that region's
// relay listens ("host:port"; empty: the region cannot be reached from this build).

#include <string>
#include <utility>

namespace GameBalance {

class ServerName {
 public:
  ServerName() = default;
  ServerName(std::string caption, std::string token, std::string address = {})
      : m_ServerCaption(std::move(caption)), m_ServerToken(std::move(token)), m_ServerAddress(std::move(address)) {}

  const std::string& ServerCaption() const { return m_ServerCaption; }
  const std::string& ServerToken() const { return m_ServerToken; }
  const std::string& ServerAddress() const { return m_ServerAddress; }

 private:
  std::string m_ServerCaption;
  std::string m_ServerToken;
  std::string m_ServerAddress;
};

}  // namespace GameBalance
