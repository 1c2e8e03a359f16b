#pragma once

// For .cpp files, after Coding.h: the four coding functions of a record whose field table says
// everything, defined from that table.

#define VEXELO_CODED_BY_FIELDS(Type)                \
    Type Type::fromJSON(const JSONReader& r) {      \
        return decodeFields<Type>(r);               \
    }                                               \
    JSON Type::toJSON() const {                     \
        return encodeFields(*this);                 \
    }                                               \
    void Type::writeJSON(JSONTextWriter& w) const { \
        writeFields(w, *this);                      \
    }                                               \
    void Type::hashInto(Hasher& h) const {          \
        hashFields(h, *this);                       \
    }
