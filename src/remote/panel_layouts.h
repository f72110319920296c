#pragma once
// What the remote panels' page needs to draw a panel as the program does, made from the program's own tables:
// per model the panel picture, the display's place, the lost-link frame, the clock panel of model 10, the
// status and slave lines, and the keys with their boxes and faces, all in unscaled panel pixels. And the page
// itself: its compiled-in files, that layout data and the pictures it names, registered on a server.

#include <QByteArray>
#include <QString>

namespace zenir {

class RemoteServer;

// The address under which the page finds a compiled-in picture: ":/panels/Image2.jpg" is served at
// "/art/panels/Image2.jpg". A BMP picture is served as a PNG of the same pixels ("/art/panels/Image8.png"):
// browsers need not read BMP, and the PNG is a fraction of its size.
QByteArray served_art_path(const char* resource);

// The layout data, JSON:
//   {"scales":[100,150,200,300],
//    "models":{"<code>":{"caption":..., "size":[w,h], "picture":"/art/...", "display":[x,y,w,h],
//              "lost":[x,y,w,h,"/art/..."], "clock":[x,y,w,h] or null, "clockParts":[{"id":..., "box":[...],
//              "text":... or null, "colour":"#rrggbb", "font":h}...], "status":[x,y,0,h], "slave":[x,y,0,h],
//              "keys":[{"id":..., "box":[...], "face":"/art/...", "flat":b, "pc":[vk...],
//              "help":...}...]}...},
//    "start":{...the same for the panel before identification...},
//    "pcHotKeys":[vk...]}
// A line's box has width 0: the line takes the width of its text; its height is the character height, as is
// a clock label's "font". A key's "pc" are the Windows virtual-key codes that press it; "pcHotKeys" the hot
// keys a page may send.
QByteArray layouts_json();

// Registers the page on the server: "/", "/app.js", "/app.css", "/layouts.json" and every picture the layout
// data names. Nothing else is served.
void serve_page(RemoteServer& server);

} // namespace zenir
