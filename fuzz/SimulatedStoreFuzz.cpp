// The simulated indicator's stored records (settings and firmware), read back at each start-up.
#include "SimulatedRig.h"

#include <fuzzer/FuzzedDataProvider.h>

using namespace quorvane;
using namespace quorvane::fuzz;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    startApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    auto& store = emptyStore();
    store.setValue(QStringLiteral("quorvane.simulated.config"),
                   QString::fromStdString(input.ConsumeRandomLengthString(400)));
    store.setValue(QStringLiteral("quorvane.simulated.firmware"),
                   QString::fromStdString(input.ConsumeRemainingBytesAsString()));
    SimulatedLine line(store);
    line.checkReadable();
    // A second start-up reads what the first one stored.
    line.indicator().open(QStringLiteral("MOCK0"));
    line.checkReadable();
    return 0;
}
