/*
 * Builds the lobby window and the nickname dialog in code, as trees of UI objects whose parts are
 * wired into the fields of the components that run them. Small helpers make labels, icons,
 * buttons, panels and row containers; the row and screen builders combine them, and the two public
 * functions assemble the result. Each root is switched off before its components are added, so
 * that nothing wakes with unset references. The lobby root is returned still inactive, while the
 * dialog's root is switched on at the end.
 */
#include "lobby/LobbyWindow.h"

#include "lobby/ChangeNickName.h"
#include "lobby/InRoomUI.h"
#include "lobby/LobbyManager.h"
#include "lobby/PlayerItemInRoomUI.h"
#include "lobby/RoomItemUI.h"
#include "lobby/RoomListUI.h"
#include "lobby/RowsLayout.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/ui/UI.h"

namespace lobby {
namespace {

using engine::Color;
using engine::RectOf;
using engine::UIFactory;

// Shared by both windows: kPanel backs the lobby and the dialog, and kAccent marks their titles.
const Color kPanel{0.08f, 0.09f, 0.12f, 0.94f};
const Color kRow{0.16f, 0.18f, 0.24f, 0.95f};
const Color kAccent{0.95f, 0.62f, 0.12f, 1.0f};
const Color kText{0.92f, 0.93f, 0.96f, 1.0f};
const Color kReady{0.30f, 0.80f, 0.38f, 1.0f};
const Color kNotReady{0.85f, 0.30f, 0.28f, 1.0f};

// Text stays on one line, so a long name does not wrap into a row's height. The anchor is a
// fraction of the parent and the position an offset from it: {0.5, 1} with {-80, -90} lies 80 left
// of the middle and 90 up from the bottom edge.
engine::Text& Label(engine::Transform& parent, const std::string& name, const std::string& text, float size,
                    glm::vec2 anchor, glm::vec2 position, glm::vec2 box,
                    engine::TextAnchor align = engine::TextAnchor::MiddleLeft) {
  engine::Text& label = UIFactory::CreateLabel(parent, name, text, size);
  label.color = kText;
  label.alignment = align;
  label.wrap = false;
  RectOf(label).Place(anchor, position, box);
  return label;
}

engine::Image& Icon(engine::Transform& parent, const std::string& name, glm::vec2 anchor, glm::vec2 position,
                    float size) {
  engine::Image& image = UIFactory::CreatePanel(parent, name, Color{1, 1, 1, 1});
  RectOf(image).Place(anchor, position, {size, size});
  return image;
}

engine::Button& Button(engine::Transform& parent, const std::string& name, const std::string& caption,
                       glm::vec2 anchor, glm::vec2 position, glm::vec2 size) {
  engine::Button& button = UIFactory::CreateButton(parent, name, caption);
  RectOf(button).Place(anchor, position, size);
  return button;
}

// A full panel of the lobby window with a title.
engine::GameObject& Panel(engine::Transform& parent, const std::string& name, const std::string& title) {
  // A plain object without an image: the background is drawn once, by the window root. Stretching
  // it over the root makes the anchors of its children refer to the whole window.
  engine::GameObject& panel = UIFactory::CreateObject(parent, name);
  RectOf(panel).Stretch();
  Label(panel.transform(), "Title", title, 56.0f, {0.5f, 0.0f}, {0, 70}, {1200, 80}, engine::TextAnchor::MiddleCenter)
      .color = kAccent;
  return panel;
}

// The rows' container, stacking its active rows from the top.
engine::Transform& Rows(engine::Transform& parent, float top, float rowHeight) {
  engine::GameObject& rows = UIFactory::CreateObject(parent, "Rows");
  // Keeps 160 free at both sides and 200 at the bottom for the button bar, whose buttons are
  // anchored 90 above the bottom edge. The caller picks the top to clear its own header: 240 for
  // the room list, 300 for a room screen with its larger track icon.
  RectOf(rows).Stretch(160, top, 160, 200);
  rows.AddComponent<RowsLayout>().RowHeight = rowHeight;
  return rows.transform();
}

// The component sits on the background's own object, so switching or destroying that object takes
// the whole row with it. Text starts empty, as the content is not known at build time.
RoomItemUI& RoomRow(engine::Transform& rows) {
  engine::Image& back = UIFactory::CreatePanel(rows, "RoomItem", kRow);
  engine::Transform& t = back.transform();
  RoomItemUI& row = back.gameObject().AddComponent<RoomItemUI>();
  row.TrackIcon = &Icon(t, "TrackIcon", {0, 0.5f}, {50, 0}, 72);
  row.RegimeIcon = &Icon(t, "RegimeIcon", {0, 0.5f}, {130, 0}, 56);
  row.HostNickNameText = &Label(t, "Host", "", 32, {0, 0.5f}, {420, 0}, {440, 60});
  row.SelectedTrackText = &Label(t, "Track", "", 32, {0, 0.5f}, {900, 0}, {500, 60});
  row.PlayersText = &Label(t, "Players", "", 32, {1, 0.5f}, {-330, 0}, {120, 60}, engine::TextAnchor::MiddleCenter);
  row.OnClickButton = &Button(t, "Join", "Join", {1, 0.5f}, {-130, 0}, {200, 60});
  return row;
}

PlayerItemInRoomUI& PlayerRow(engine::Transform& rows) {
  engine::Image& back = UIFactory::CreatePanel(rows, "PlayerItem", kRow);
  engine::Transform& t = back.transform();
  PlayerItemInRoomUI& row = back.gameObject().AddComponent<PlayerItemInRoomUI>();
  row.PlayerNickNameText = &Label(t, "NickName", "", 34, {0, 0.5f}, {250, 0}, {440, 60});
  row.PlayerCarText = &Label(t, "Car", "", 30, {0, 0.5f}, {650, 0}, {320, 60});
  // Both captions share one box and would overprint each other if shown together. The row gets
  // their objects, not the texts, so that each can be switched as a whole.
  engine::Text& ready = Label(t, "Ready", "Ready", 30, {0, 0.5f}, {920, 0}, {180, 60}, engine::TextAnchor::MiddleCenter);
  ready.color = kReady;
  engine::Text& notReady =
      Label(t, "NotReady", "Not ready", 30, {0, 0.5f}, {920, 0}, {180, 60}, engine::TextAnchor::MiddleCenter);
  notReady.color = kNotReady;
  row.ReadyObject = &ready.gameObject();
  row.NotReadyObject = &notReady.gameObject();
  // Icon, regime and name hang under one object, so the track part can be hidden in one step.
  // Their offsets count from this 360 wide holder, not from the row: the icon at 30 is 30 from the
  // holder's left edge.
  engine::GameObject& track = UIFactory::CreateObject(t, "SelectedTrack");
  RectOf(track).Place({0, 0.5f}, {1200, 0}, {360, 70});
  row.SelectedTrackHolder = &track;
  row.TrackIconImage = &Icon(track.transform(), "TrackIcon", {0, 0.5f}, {30, 0}, 56);
  row.RegimeIconImage = &Icon(track.transform(), "RegimeIcon", {0, 0.5f}, {90, 0}, 44);
  row.TrackNameText = &Label(track.transform(), "TrackName", "", 26, {0, 0.5f}, {240, 0}, {240, 60});
  row.PingIndicatorImage = &Icon(t, "PingIndicator", {1, 0.5f}, {-400, 0}, 36);
  row.PingText = &Label(t, "Ping", "", 28, {1, 0.5f}, {-290, 0}, {100, 60});
  row.KickButton = &Button(t, "Kick", "Kick", {1, 0.5f}, {-100, 0}, {160, 56});
  return row;
}

RoomListUI& BuildRoomList(engine::Transform& parent) {
  engine::GameObject& panel = Panel(parent, "RoomList", "Online rooms");
  engine::Transform& t = panel.transform();
  RoomListUI& list = panel.AddComponent<RoomListUI>();
  // Starts with the automatic entry alone; no server names are filled in here.
  list.ServerList = &UIFactory::CreateDropdown(t, "ServerList", {"(Auto) "});
  RectOf(*list.ServerList).Place({0, 0}, {340, 170}, {360, 64});
  Label(t, "Region", "Region", 30, {0, 0}, {90, 170}, {140, 60});
  list.PingIndicatorImage = &Icon(t, "PingIndicator", {0, 0}, {730, 182}, 40);
  list.PingText = &Label(t, "Ping", "", 30, {0, 0}, {790, 172}, {120, 60});
  engine::Text& loading = Label(t, "Loading", "Connecting...", 34, {1, 0}, {-260, 170}, {400, 60});
  loading.color = kAccent;
  // The field takes the object, so the caption can be switched on and off without touching its
  // text.
  list.loding = &loading.gameObject();
  engine::Transform& rows = Rows(t, 240, 90);
  // One row is built and handed over as the list's reference row. It lives inside Rows, where
  // RowsLayout gives each active row a height of 90, enough for the 72 high track icon.
  list.RoomItemUIRef = &RoomRow(rows);
  list.RoomNameField = &UIFactory::CreateInputField(t, "RoomName", "Room name (optional)");
  list.RoomNameField->characterLimit = 32;
  RectOf(*list.RoomNameField).Place({0.5f, 1}, {-520, -90}, {440, 80});
  list.CreateRoomButton = &Button(t, "CreateRoom", "Create room", {0.5f, 1}, {-80, -90}, {380, 90});
  list.ConnectToRandomRoomButton = &Button(t, "RandomRoom", "Random room", {0.5f, 1}, {360, -90}, {380, 90});
  return list;
}

// Serves the normal and the random room alike; only the object name and title differ. Which rules
// apply is decided at run time from the room's properties, so both screens get every control, the
// track button included.
InRoomUI& BuildRoomScreen(engine::Transform& parent, const std::string& name, const std::string& title) {
  engine::GameObject& panel = Panel(parent, name, title);
  engine::Transform& t = panel.transform();
  InRoomUI& room = panel.AddComponent<InRoomUI>();
  room.SelectedTrackIcon = &Icon(t, "TrackIcon", {0, 0}, {220, 180}, 96);
  room.RegimeIcon = &Icon(t, "RegimeIcon", {0, 0}, {330, 180}, 72);
  room.SelectedTrackText = &Label(t, "Track", "", 40, {0, 0}, {800, 180}, {800, 80});
  engine::Transform& rows = Rows(t, 300, 90);
  room.PlayerItemUIRef = &PlayerRow(rows);
  // The three buttons are 360 wide and 440 apart, which leaves gaps of 80.
  room.SelectCarButton = &Button(t, "SelectCar", "Car", {0.5f, 1}, {-440, -90}, {360, 90});
  room.SelectTrackButton = &Button(t, "SelectTrack", "Track", {0.5f, 1}, {0, -90}, {360, 90});
  room.ReadyButton = &Button(t, "Ready", "Ready", {0.5f, 1}, {440, -90}, {360, 90});
  // Normal and highlighted are the same green, so pointing at the button does not look like a
  // change of readiness. Colours not set here keep the defaults of ColorBlock.
  room.ReadyColors.normalColor = kReady;
  room.ReadyColors.highlightedColor = kReady;
  room.ReadyColors.selectedColor = Color{0.40f, 0.90f, 0.48f, 1};
  room.NotReadyColors.normalColor = Color{0.85f, 0.85f, 0.88f, 1};
  room.NotReadyColors.selectedColor = Color{1, 1, 1, 1};
  return room;
}

}  // namespace

LobbyWindow BuildLobbyWindow(engine::Transform& parent) {
  engine::GameObject& root = UIFactory::CreateObject(parent, "LobbyWindow");
  root.SetActive(false);  // the references are set before anything wakes
  RectOf(root).Stretch();
  RectOf(UIFactory::CreatePanel(root.transform(), "Background", kPanel)).Stretch();
  LobbyWindow out;
  out.roomList = &BuildRoomList(root.transform());
  out.inRoom = &BuildRoomScreen(root.transform(), "InRoom", "Room");
  out.inRandomRoom = &BuildRoomScreen(root.transform(), "InRandomRoom", "Random room");
  // The panels are switched off one by one as well, so activating the root wakes none of them.
  // UpdateHolders then turns on the one that fits the client's state.
  out.roomList->gameObject().SetActive(false);
  out.inRoom->gameObject().SetActive(false);
  out.inRandomRoom->gameObject().SetActive(false);
  // Added after the panels because it needs pointers to all three.
  LobbyManager& manager = root.AddComponent<LobbyManager>();
  manager.RoomListHolder = out.roomList;
  manager.InRoomHolder = out.inRoom;
  manager.InRandomRoomHolder = out.inRandomRoom;
  manager.DellayFirstShow = 0.0f;
  engine::Ref<LobbyManager> self(&manager);
  // Running this action is what connects, registers and picks a panel. The captured reference is
  // tested first, so the call is skipped once the manager is gone.
  manager.EnabledAction = [self] {
    if (self) self->ConnectedAndReady();
  };
  out.manager = &manager;
  return out;
}

ChangeNickName& BuildNickNameDialog(engine::Transform& parent) {
  engine::GameObject& root = UIFactory::CreateObject(parent, "NickNameDialog");
  root.SetActive(false);
  RectOf(root).Stretch();
  engine::Image& holder = UIFactory::CreatePanel(root.transform(), "Holder", kPanel);
  RectOf(holder).Place({0.5f, 0.5f}, {0, 0}, {900, 420});
  engine::Transform& t = holder.transform();
  // The component is on the root and the visible box is a child, so hiding Holder leaves the
  // component active.
  ChangeNickName& dialog = root.AddComponent<ChangeNickName>();
  dialog.Holder = &holder.gameObject();
  Label(t, "Title", "Nickname", 44, {0.5f, 0}, {0, 60}, {800, 70}, engine::TextAnchor::MiddleCenter).color = kAccent;
  dialog.NickNametext = &Label(t, "Current", "", 34, {0.5f, 0}, {0, 140}, {800, 60}, engine::TextAnchor::MiddleCenter);
  dialog.InputField = &UIFactory::CreateInputField(t, "Input", "Your nickname");
  dialog.InputField->characterLimit = 24;
  RectOf(*dialog.InputField).Place({0.5f, 0}, {0, 230}, {700, 70});
  // Offsets of -180 and 180 with a width of 300 put the two buttons evenly about the middle, 60
  // apart.
  dialog.ApplyButton = &Button(t, "Apply", "Apply", {0.5f, 1}, {-180, -60}, {300, 80});
  dialog.CancelButton = &Button(t, "Cancel", "Cancel", {0.5f, 1}, {180, -60}, {300, 80});
  // Switched on only now, when every field of the dialog is set.
  root.SetActive(true);
  return dialog;
}

}  // namespace lobby
