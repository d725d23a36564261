// Painters for the pictures whose look a scene's play depends on beyond their size: the sorting's
// stands and ice creams, the ice cream's stacked parts, the dress-up thumbnails, the countdown
// digits, the timed rounds' score boards and bar tracks and the catch's falling items.
#pragma once

#include "Sheet.h"

namespace assetgen {

// "sort-stand": a stand in its group's colour showing the group's three ice creams.
void paintSortStand(const Sheet& p);
// "sort-cone": one ice cream of a sorting group; "style" 1..3 tells the three of a group apart.
void paintSortCone(const Sheet& p);
// "icecream-part": a cone, a scoop or a topping ("part") that stacks on the others at the places
// the stand and the final scene give them; "thumb": true draws it on a thumbnail card.
void paintIceCreamPart(const Sheet& p);
// "outfit": the picture of a skeleton slot ("skeleton", "slot") as the atlas draws it, on a
// thumbnail card unless "card" is false.
void paintOutfit(const Sheet& p);
// "none-thumb": the thumbnail that takes a piece of clothing off.
void paintNoneThumb(const Sheet& p);
// "countdown": a disc with the entry's "text" as large as the disc holds.
void paintCountdown(const Sheet& p);
// "score-track": a bar's track, with a light "plate" of that many pixels at its left for the
// score labels; "board": a plain light board for labels.
void paintScoreTrack(const Sheet& p);
void paintBoard(const Sheet& p);
// "chili": a red pepper, unlike every ingredient.
void paintChili(const Sheet& p);

}  // namespace assetgen
