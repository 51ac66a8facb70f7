#pragma once

// The path that names one business: "business_<citySlug>/<businessId>", the business document
// <businessId> in the city collection "business_<citySlug>". Every screen, repository, access
// rule and server function that builds or reads one goes through this type.
//
// Reading never refuses: parse() splits a text at "/" and keeps what it found, so that readers
// that take "the first part" and "the last part" of whatever a store holds keep working on odd
// texts; isValid() says whether the text is exactly a business path. Nothing is trimmed here:
// callers that trim (the access rules, the server mutations) trim before they parse.

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace base {

class BusinessPath {
public:
    // Which parts of a text parse() keeps.
    enum class Parts {
        All,       // every part between the "/", empty ones included
        NonEmpty,  // "business_a//b/" reads as "business_a/b"
        NonBlank,  // parts of blanks only are dropped too (kept untrimmed when not blank)
    };

    BusinessPath() = default;

    static BusinessPath parse(const QString &text, Parts parts = Parts::All);
    // The path of the business `businessId` in the city `citySlug`; the parts are taken as they
    // are (isValid() checks them).
    static BusinessPath fromParts(const QString &citySlug, const QString &businessId);
    static BusinessPath fromCityCollection(const QString &cityCollection, const QString &businessId);
    // The business a document path lies in: its first two parts ("business_a/b/services/list" ->
    // "business_a/b"); fewer than two parts give an invalid path.
    static BusinessPath enclosing(const QString &documentPath);

    // "business_".
    static const QString &cityCollectionPrefix();
    // "business_" followed by the slug, unchanged (an empty slug gives the bare prefix).
    static QString cityCollectionOf(const QString &citySlug);
    static bool hasCityCollectionPrefix(const QString &collection);
    // The collection without its leading "business_" when it has one, else the collection whole.
    static QString citySlugOf(const QString &collection);
    // A city collection: "business_" followed by at least one character.
    static bool isCityCollection(const QString &collection);
    // One path segment that names exactly one document or collection: not empty, no "/", not
    // "." or "..". Any other character (blanks, letters of every script) is allowed.
    static bool isValidSegment(const QString &segment);

    // Exactly two parts, both valid segments, the first a city collection.
    bool isValid() const;
    bool isEmpty() const { return m_parts.isEmpty() || (m_parts.size() == 1 && m_parts.first().isEmpty()); }

    // The first part (the city collection of a valid path); "" when there is none.
    QString cityCollection() const;
    // The first part without its leading "business_" (see citySlugOf).
    QString citySlug() const;
    // The last part (the business id of a valid path); "" when there is none.
    QString businessId() const;
    // The parts as parsed or given.
    const QStringList &parts() const { return m_parts; }

    // The parts joined by "/".
    QString path() const;
    QString toString() const { return path(); }
    // A path below the business document: path() + "/" + relative
    // ("services/list", "used_slots/2025-03-10").
    QString documentPath(const QString &relative) const;

    bool operator==(const BusinessPath &other) const { return m_parts == other.m_parts; }
    bool operator!=(const BusinessPath &other) const { return !(*this == other); }

private:
    explicit BusinessPath(QStringList parts) : m_parts(std::move(parts)) {}

    QStringList m_parts;
};

}  // namespace base
