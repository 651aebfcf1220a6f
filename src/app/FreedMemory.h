#pragma once

namespace velmora {

// Hands the memory that freed blocks leave in the allocator's arenas back to the system. Rows read
// on the store worker are freed into the worker thread's arena, which keeps them resident: a closed
// prize check of all six-number groups held some 50 MB that way. Called after large work is let go.
void giveBackFreedMemory();

}  // namespace velmora
