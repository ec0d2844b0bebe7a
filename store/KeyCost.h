#pragma once

// The Argon2id work of what the store makes from a password: the key header of
// a catalogue keyed from the program password, and a password digest.
struct KeyCost {
    unsigned opsLimit; // passes
    unsigned memLog2;  // log2 of the memory in bytes
};

// What new headers and digests are made with, and the least a header read
// from a file may ask for: libsodium's interactive limits (2 passes, 64 MiB).
KeyCost CurrentKeyCost();

// Test programs make hundreds of keys and digests; they lower the work to
// libsodium's least for this process (true) or restore it (false). The
// program never calls it, so what it writes and accepts stays as above.
void LowerKeyCostForTests(bool lower);
