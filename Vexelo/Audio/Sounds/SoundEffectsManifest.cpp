/*
 * Converts the sound-effects records to and from JSON and feeds them to the hasher. Each record
 * lists its members once in codingFields, pairing a JSON key with a member pointer and saying
 * whether the key may be absent; fromJSON, toJSON and hashInto are thin calls to shared helpers
 * that work from the record type. A manifest decodes from the top down: its categories and sounds,
 * then the file and licensing of each sound. No state is shared between calls.
 */
#include "Vexelo/Audio/Sounds/SoundEffectsManifest.h"

#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Foundation/Hashing.h"

namespace vexelo {

// The template is defined here and not in the header, so code that instantiates it has to be in
// this source file, as the three functions below are.
template <class Visit>
void SoundEffectCategoryManifestEntry::codingFields(Visit&& visit) {
    using E = SoundEffectCategoryManifestEntry;
    // The id is a SoundEffectCategory, not free text, while defaultSoundID is a plain string that
    // is not checked against the sounds here.
    visit(required("id", &E::id), required("label", &E::label),
          optional("defaultSoundID", &E::defaultSoundID));
}
SoundEffectCategoryManifestEntry SoundEffectCategoryManifestEntry::fromJSON(const JSONReader& r) {
    return decodeFields<SoundEffectCategoryManifestEntry>(r);
}
JSON SoundEffectCategoryManifestEntry::toJSON() const {
    return encodeFields(*this);
}
void SoundEffectCategoryManifestEntry::hashInto(Hasher& h) const {
    hashFields(h, *this);
}

template <class Visit>
void SoundEffectFile::codingFields(Visit&& visit) {
    using F = SoundEffectFile;
    // The JSON key "extension" and the member fileExtension differ in name, so renaming the member
    // must not change the key. Duration is the one key a file record may leave out.
    visit(required("relativePath", &F::relativePath), required("fileName", &F::fileName),
          required("extension", &F::fileExtension), required("sha256", &F::sha256),
          optional("duration", &F::duration));
}
SoundEffectFile SoundEffectFile::fromJSON(const JSONReader& r) {
    return decodeFields<SoundEffectFile>(r);
}
JSON SoundEffectFile::toJSON() const {
    return encodeFields(*this);
}
void SoundEffectFile::hashInto(Hasher& h) const {
    hashFields(h, *this);
}

template <class Visit>
void SoundEffectLicensing::codingFields(Visit&& visit) {
    using L = SoundEffectLicensing;
    // The source type, source collection and verification status must be there even for an asset
    // with no licence text or link; a record lacking one of them does not decode.
    visit(optional("license", &L::license), optional("licenseUrl", &L::licenseUrl),
          required("sourceType", &L::sourceType),
          required("sourceCollection", &L::sourceCollection), optional("sourceUrl", &L::sourceUrl),
          optional("trackUrl", &L::trackUrl), optional("downloadUrl", &L::downloadUrl),
          required("verificationStatus", &L::verificationStatus),
          optional("generatedAt", &L::generatedAt), optional("confidenceNote", &L::confidenceNote),
          optional("notes", &L::notes));
}
SoundEffectLicensing SoundEffectLicensing::fromJSON(const JSONReader& r) {
    return decodeFields<SoundEffectLicensing>(r);
}
JSON SoundEffectLicensing::toJSON() const {
    return encodeFields(*this);
}
void SoundEffectLicensing::hashInto(Hasher& h) const {
    hashFields(h, *this);
}

SoundEffectTrack::SoundEffectTrack() = default;
// The arguments are taken by value and moved in, so a caller passing temporaries pays for no
// string copies. Member and parameter share a name: the one outside the parentheses is the member,
// the one inside is the parameter.
SoundEffectTrack::SoundEffectTrack(std::string id, std::string title, SoundEffectCategory category,
                                   SoundEffectFile file, SoundEffectLicensing licensing)
    : id(std::move(id)),
      title(std::move(title)),
      category(category),
      file(std::move(file)),
      licensing(std::move(licensing)) {}
// The copy, move and destructor bodies are generated here once, and files that include the header
// just call them. A new member is picked up by these defaults and by the comparison, but it must
// be added to codingFields by hand.
SoundEffectTrack::SoundEffectTrack(const SoundEffectTrack&) = default;
SoundEffectTrack::SoundEffectTrack(SoundEffectTrack&&) noexcept = default;
SoundEffectTrack& SoundEffectTrack::operator=(const SoundEffectTrack&) = default;
SoundEffectTrack& SoundEffectTrack::operator=(SoundEffectTrack&&) noexcept = default;
SoundEffectTrack::~SoundEffectTrack() = default;
bool SoundEffectTrack::operator==(const SoundEffectTrack&) const = default;

template <class Visit>
void SoundEffectTrack::codingFields(Visit&& visit) {
    using T = SoundEffectTrack;
    // File and licensing are nested records with required keys of their own, so a sound without
    // either object is rejected, not filled with blanks.
    visit(required("id", &T::id), required("title", &T::title), required("category", &T::category),
          required("file", &T::file), required("licensing", &T::licensing));
}
SoundEffectTrack SoundEffectTrack::fromJSON(const JSONReader& r) {
    return decodeFields<SoundEffectTrack>(r);
}
JSON SoundEffectTrack::toJSON() const {
    return encodeFields(*this);
}
void SoundEffectTrack::hashInto(Hasher& h) const {
    hashFields(h, *this);
}

SoundEffectsManifest::SoundEffectsManifest() = default;
SoundEffectsManifest::SoundEffectsManifest(const SoundEffectsManifest&) = default;
SoundEffectsManifest::SoundEffectsManifest(SoundEffectsManifest&&) noexcept = default;
SoundEffectsManifest& SoundEffectsManifest::operator=(const SoundEffectsManifest&) = default;
SoundEffectsManifest& SoundEffectsManifest::operator=(SoundEffectsManifest&&) noexcept = default;
SoundEffectsManifest::~SoundEffectsManifest() = default;
bool SoundEffectsManifest::operator==(const SoundEffectsManifest&) const = default;

template <class Visit>
void SoundEffectsManifest::codingFields(Visit&& visit) {
    using M = SoundEffectsManifest;
    // The schema version is required but not compared with an expected number here. Categories and
    // sounds must be present too, though their lists may be empty.
    visit(required("schemaVersion", &M::schemaVersion), optional("generatedAt", &M::generatedAt),
          required("catalogName", &M::catalogName), optional("bundleBasePath", &M::bundleBasePath),
          required("categories", &M::categories), required("sounds", &M::sounds));
}
SoundEffectsManifest SoundEffectsManifest::fromJSON(const JSONReader& r) {
    return decodeFields<SoundEffectsManifest>(r);
}
JSON SoundEffectsManifest::toJSON() const {
    return encodeFields(*this);
}
void SoundEffectsManifest::hashInto(Hasher& h) const {
    hashFields(h, *this);
}

}  // namespace vexelo
