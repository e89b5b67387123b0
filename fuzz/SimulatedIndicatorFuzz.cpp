// The simulated indicator's command interpreter, fed arbitrary typed bytes.
#include "SimulatedRig.h"

using namespace quorvane;
using namespace quorvane::fuzz;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    startApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto typed = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    SimulatedLine line(emptyStore());
    const auto output = line.type(typed);
    // Every line end gets a prompt, for as long as the line stays up.
    if (line.indicator().isOpen()) {
        const auto ends = typed.count(u'\n') + typed.count(u'\r');
        check(output.count(QStringLiteral("> ")) >= ends, "every line end is answered with a prompt", output);
    }
    line.checkReadable();
    return 0;
}
