#include "model/ConfigBlocks.h"

AlarmBlockData AlarmBlock{};
InstrumentSetupData InstrumentSetup{};
