#pragma once
// For tests of the whole program. Off unless QUILLOR_WINDOW_STATE names a
// file: then, whenever it changed, what the shown windows hold is written
// to it, one line per item, fields joined by tabs, positions relative to
// the window's client area:
//   window  <window> <title> <x> <y> <w> <h>                      (on the screen)
//   widget  <window> <name> <class> <shown> <enabled> <x> <y> <w> <h> <text>
//   action  <window> <name> <shown> <enabled> <hint> <x> <y> <w> <h> (its toolbar button, or -1s)
//   node    <window> <tree> <path> <current> <selected> <x> <y> <w> <h> <cells>
//   header  <window> <view> <captions>
//   rows    <window> <view> <count>
//   row     <window> <view> <index> <selected> <x> <y> <w> <h> <cells>
// A path joins the texts of a node and its parents by "/", cells are joined
// by "|". Widgets are named ones (and the group-bar headers, by caption);
// nodes only those the user can see. The file is replaced as a whole.

// Starts the writer when the variable is set; true when it did.
bool InstallWindowStateLogFromEnvironment();
