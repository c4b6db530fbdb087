#pragma once
// An input device the player steers with besides the keyboard and controller axes: an
// on-screen control panel (arrows, steering wheel, tilt). UserControl reads the panel it is
// given while the panel says it is in use.

namespace kit {

class IUserControl {
 public:
  virtual bool ControlInUse() const = 0;       // the player is touching the panel now
  virtual float GetHorizontalAxis() const = 0; // -1 .. 1
  virtual float GetVerticalAxis() const = 0;   // -1 .. 1
  virtual bool GetHandBrake() const { return false; }  // panels without a hand-brake button

 protected:
  IUserControl() = default;
  IUserControl(const IUserControl&) = default;
  IUserControl& operator=(const IUserControl&) = default;
  ~IUserControl() = default;
};

}  // namespace kit
