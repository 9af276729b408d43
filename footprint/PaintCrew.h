#pragma once
// Threads kept from one paint of the plot to the next: a large room is traced
// and drawn by as many threads as the machine runs at once, and starting them
// afresh for every paint would cost a drag step more than the work they do.
// Private to footprint/.

#include <functional>

namespace PaintCrew {

// Threads a paint may use, the calling one included: one for each processor
// the process may run on, at most 16.
unsigned Size();

// job(part) for every part in 0..parts-1, part 0 on the calling thread; all
// parts run at once (they may wait for one another) and Run returns when
// every one has. While another paint holds the kept threads, this one gets
// threads of its own.
void Run(unsigned parts, const std::function<void(unsigned)> &job);

} // namespace PaintCrew
