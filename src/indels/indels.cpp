#include "indels/indels.h"

namespace indels {

std::vector<Repeat> FindRepeats(const char *, int, std::vector<Seed>, const Settings &) { return {}; }

}  // namespace indels
