/*
 * Hands the process arguments to runQuorvanectl and returns its exit status.
 */
#include "Quorvanectl.h"

int main(int argc, char** argv) {
    return quorvane::cli::runQuorvanectl(argc, argv);
}
