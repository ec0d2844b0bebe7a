#pragma once

// The Argon2id work of what the store makes from a password: the key header of
// a catalogue keyed from the program password, and a password digest.
struct KeyCost {
    unsigned opsLimit; // passes
    unsigned memLog2;  // log2 of the memory in bytes
};

// What new headers and digests are made with, and the least a header read
// from a file may ask for: libsodium's interactive limits (2 passes, 64 MiB).
// It is alone in its source file so that a program that makes hundreds of keys
// for its own files (the test programs) can link a cheaper definition in its
// place; the program and its tools link this one and nothing can change it.
KeyCost CurrentKeyCost();
