#pragma once

// Makes the windows' fonts (Tahoma and MS Sans Serif, with Windows metrics) known to Qt.
// The Debian font package installs it outside fontconfig's folders.
void LoadSuiteFonts();
