#pragma once

class Database;

// A read whose pages all passed SQLCipher's page check. The codec hands a page
// that fails its check back as zeros and only marks the connection's pager as
// failed; the statement reading it succeeds, and the mark is dropped when the
// read transaction ends. For the last page of a large value (a picture's or a
// note's tail) nothing else notices. A VerifiedRead holds the read in a
// transaction of its own and asks for one more page before that ends: a
// marked pager refuses it, and verify() throws the "damaged" StoreError.
class VerifiedRead {
public:
    explicit VerifiedRead(Database& db);
    ~VerifiedRead();
    VerifiedRead(const VerifiedRead&) = delete;
    VerifiedRead& operator=(const VerifiedRead&) = delete;

    // Call after the last column was read; ends the transaction begun here.
    void verify();

private:
    void end(const char* sql) noexcept;

    Database& db_;
    bool began_ = false;
};
