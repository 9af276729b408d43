#pragma once

// Makes the window font of the design (Tahoma, with Windows metrics) known to Qt.
// The Debian font package installs it outside fontconfig's folders.
void LoadSuiteFonts();
