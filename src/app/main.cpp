/*
 * Hands the arguments over; the result becomes the exit status.
 */
#include "Application.h"

int main(int argc, char** argv) {
    return quorvane::app::runApplication(argc, argv);
}
