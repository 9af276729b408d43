#pragma once
// The user's XDG config folder, by the rule every program of the suite
// follows: $XDG_CONFIG_HOME when it is an absolute path, otherwise
// ~/.config. A relative value is ignored, as the XDG rule says, rather than
// taken from whatever folder the program was started in.

#include <QString>

QString ConfigHome();
