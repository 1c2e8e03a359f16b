#pragma once

// For the .cpp files of the agent records, after Coding.h: the four coding functions of a
// record whose field table says everything.

#define VEXELO_AGENT_RECORD_CODED_BY_FIELDS(Type)   \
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
