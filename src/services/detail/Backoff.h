#pragma once
// The pause before a retry: 1 s, doubling with each failure in a row up to 60 s; a success
// starts it again from 1 s.

namespace services::detail {

class Backoff {
 public:
  // The pause to wait now; the next one is twice as long (at most kMax).
  float Next() {
    const float now = m_Seconds;
    m_Seconds = m_Seconds * 2.0f > kMax ? kMax : m_Seconds * 2.0f;
    return now;
  }
  void Reset() { m_Seconds = kFirst; }
  float Peek() const { return m_Seconds; }

  static constexpr float kFirst = 1.0f;
  static constexpr float kMax = 60.0f;

 private:
  float m_Seconds = kFirst;
};

}  // namespace services::detail
