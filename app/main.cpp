// The Kelva desktop client.

#include "lib.hpp"

int main(int argc, char** argv) {
    return client::main_entry(argc, argv);
}
