#include <gtest/gtest.h>

#include <QStringList>

#include "natural_name_order.h"

namespace corvane::app {
namespace {

struct OrderCase {
    const char* before;
    const char* after;
};

// Each pair in the order a file manager lists it; the reverse must never hold.
const OrderCase kCases[] = {
    {"IMG_2.jpg", "IMG_10.jpg"},                  // numbers by value
    {"img_2.jpg", "IMG_10.JPG"},                  // case ignored around the numbers
    {"a.jpg", "B.jpg"},                           // letters without regard to case
    {"IMG_9.jpg", "IMG_0010.jpg"},                // leading zeros do not count
    {"IMG_010.jpg", "IMG_10.jpg"},                // ... unless all else is equal
    {"IMG_1.jpg", "IMG_1a.jpg"},                  // a name that is another's beginning
    {"IMG_1", "IMG_1.jpg"},                       //
    {"IMG.jpg", "img.jpg"},                       // equal but for case: a fixed order
    {"DSC_99999999999999999999.jpg",              // runs longer than any integer type
     "DSC_100000000000000000000.jpg"},            //
    {"2008_05_12 9h.jpg", "2008_05_12 10h.jpg"},  // several runs, the first equal ones skipped
    {"x1y2.jpg", "x1y10.jpg"},                    //
    {"\xC3\xA9t\xC3\xA9 2.jpg",                   // non-ASCII letters fold too (été 2, ÉTÉ 10)
     "\xC3\x89T\xC3\x89 10.jpg"},
};

TEST(NaturalNameOrderTest, OrdersEachPairOneWayOnly) {
    for (const OrderCase& c : kCases) {
        const QString before = QString::fromUtf8(c.before);
        const QString after = QString::fromUtf8(c.after);
        EXPECT_TRUE(naturalNameLess(before, after)) << c.before << " < " << c.after;
        EXPECT_FALSE(naturalNameLess(after, before)) << c.after << " < " << c.before;
    }
}

TEST(NaturalNameOrderTest, ANameIsNeverBeforeItself) {
    for (const OrderCase& c : kCases) {
        const QString name = QString::fromUtf8(c.before);
        EXPECT_FALSE(naturalNameLess(name, name)) << c.before;
    }
}

TEST(NaturalNameOrderTest, PathsSortByTheirFileNames) {
    QStringList paths = {
        QStringLiteral("/photos/z9/IMG_10.jpg"), QStringLiteral("/photos/z9/img_2.JPG"),
        QStringLiteral("/photos/z9/IMG_1.jpg"), QStringLiteral("/photos/z9/IMG_02.jpg"),
        QStringLiteral("/photos/z9/Beach.jpg")};
    sortByNaturalName(paths);
    EXPECT_EQ(paths,
              (QStringList{
                  QStringLiteral("/photos/z9/Beach.jpg"), QStringLiteral("/photos/z9/IMG_1.jpg"),
                  QStringLiteral("/photos/z9/IMG_02.jpg"), QStringLiteral("/photos/z9/img_2.JPG"),
                  QStringLiteral("/photos/z9/IMG_10.jpg")}));
}

}  // namespace
}  // namespace corvane::app
