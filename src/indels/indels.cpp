#include "indels/indels.h"

namespace indels {

std::vector<Repeat> FindRepeats(const char *, int, std::vector<Seed>, const Settings &) { return {}; }

std::vector<Seed> FindKmerSeeds(const char *, int, int, int) { return {}; }

}  // namespace indels
