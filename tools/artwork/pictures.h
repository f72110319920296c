// Every picture the generator writes, one function per picture.
#pragma once

#include "keypad_table.h"

#include <QImage>

namespace zenir::art {

// Panel pictures.
QImage image2(); // 504 x 464, models 1 to 4 and 6
QImage image3(); // 635 x 491, model 5
QImage image5(); // 530 x 498, model 7
QImage image7(); // 900 x 523, model 8
QImage image8(); // 900 x 523, model 9 (graphic display)
QImage image9(); // 750 x 804, model 10

// The face of a key of the keypad table, as large as key_face_size gives.
QImage key_face(const PanelKey& key);

QImage control_strip(); // 138 x 32, magenta shows as transparent
QImage lost_link();     // 510 x 147, uniform green
QImage splash();        // 800 x 250

} // namespace zenir::art
