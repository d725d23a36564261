// The painters of the truck cleaning's and the truck decoration's pictures, drawn to the places
// their scenes test: dirt that fills its hit box, a windshield under the dirt, the broken window
// with the pieces' places, tools marked at their working points and body colours that lie over
// the coverage dots.
#pragma once

#include "Sheet.h"

namespace assetgen {

// "dirt": opaque mottled dirt over the whole picture, so every point of its box shows dirt.
void paintDirt(const Sheet& s);
// "glass": pale see-through glass; "broken" adds cracks and "targets" ({picture, at}) the outline
// of each piece's place, "at" its centre from the picture's centre in design units, y up.
void paintGlass(const Sheet& s);
// "shard": a glass piece or its place; pieces of one number share one outline.
void paintShard(const Sheet& s);
// "wax": a wax tin whose pad, "pad" [w, h] centred on "tip", is where it rubs.
void paintWax(const Sheet& s);
// "towel": a cloth held at its lower part; its upper band is see-through, a cross marks "tip".
void paintTowel(const Sheet& s);
// "cab-truck": the cleaning's truck body with clean glass in its "windshield" [dx, dy, w, h],
// its lower edge at "bottom" (a fraction of the height from the top).
void paintCabTruck(const Sheet& s);
// A valve mark over a tyre: the "valve_box" [w, h] the pump's tip must meet, centred on "valve".
void paintValve(const Sheet& s);
// "body": the body colour filling the "outline" polygon (design points), the picture centred on
// "at", see-through over the tyres' "arches" [x, y, r]; "body-trim" strokes the same outline and
// adds a roof rail, see-through inside.
void paintBody(const Sheet& s);
void paintBodyTrim(const Sheet& s);

}  // namespace assetgen
