#pragma once
// The engine's UI state in one include. What each part promises is written at the top of its
// own header:
//   Canvas.h         the root of a UI tree: scaling to the screen, draw order, pointer hits
//   RectTransform.h  anchors, pivot, size and position of a UI object
//   CanvasGroup.h    fade, interactable and hit switches for a subtree
//   Graphic.h        the base of what is drawn; Image.h, Text.h
//   ColorBlock.h, ButtonState.h   the looks of a control
// Headless, all of it is state that tests read; a front end draws the same state.

#include "platform/engine/ui/ButtonState.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/CanvasGroup.h"
#include "platform/engine/ui/ColorBlock.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Rect.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
// Controls and their driver:
//   Selectable.h     the base of controls: state, tint, navigation by geometry
//   Button.h, Toggle.h, Slider.h, Dropdown.h, InputField.h, UIEvent.h (their listeners)
//   EventSystem.h    selection, keyboard and pad navigation, Submit, Cancel, pointer clicks
//   Animator.h       triggers, bools, states with behaviours, clips with events
//   UIFactory.h      building the usual objects by code

#include "platform/engine/ui/Animator.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Dropdown.h"
#include "platform/engine/ui/EventSystem.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Selectable.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Toggle.h"
#include "platform/engine/ui/UIEvent.h"
#include "platform/engine/ui/UIFactory.h"
