#pragma once
// Which keys of the "Venue" section belong to a venue: those it may hold for
// its outline, areas, obstacles and seats as they are, written or left out
// (a label that is the seat's number, an empty facing). Saving over another
// project removes the rest, and keeps these as typed.

#include <QString>

#include "reception/Venue.h"

bool IsVenueKey(const QString &key, const Venue &venue);
