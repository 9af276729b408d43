#pragma once
// The project file's section "Reception": Carrier1..Carrier8 (MHz) and
// Ambient, the planner's carrier frequencies and ambient factor. A project
// without the section has none (every value its default); the section is
// written only once the planner set something, so older files save byte for
// byte as they were.

#include <optional>

#include "platform/IniFile.h"
#include "reception/ReceptionRoom.h"

// None when the file has no section "Reception". A key that holds no finite
// number above 0 reads as unset.
std::optional<ReceptionSettings> ReadReceptionSettings(const TIniFile &ini);

// Writes every key of the section whose value in the file differs, an empty
// value for an unset one (the file deletes no key). False when the file
// refuses a value.
bool WriteReceptionSettings(TIniFile &ini, const ReceptionSettings &settings);
