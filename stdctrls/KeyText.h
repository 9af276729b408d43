#pragma once
// The character a key press types, as a key-press handler sees it: none for
// keys that move the focus, confirm, cancel or delete, and the control
// character of a Ctrl+letter combination.

#include <QChar>
#include <QKeyEvent>

#include <optional>

std::optional<QChar> TypedChar(const QKeyEvent *event);
