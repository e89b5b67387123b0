#include "Application.h"

int main(int argc, char** argv) {
    return quorvane::host::runApplication(argc, argv);
}
