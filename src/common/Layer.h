#pragma once
// Layer: one physics layer number, converting to that int implicitly (lists of layers in
// settings, such as the collision-sound layers, hold these).

class Layer {
 public:
  constexpr Layer() = default;
  constexpr Layer(int layer) : value(layer) {}  // NOLINT: converts both ways on purpose
  constexpr operator int() const { return value; }

 private:
  int value = 0;
};
