// The readers of other programs' recipe files and of web pages: MasterCook
// text and XML, RecipeML, schema.org data in pages and JSON, Cooklang, the
// file check that tells them apart, the pictures they bring, recipes the
// book already holds, and pages fetched from a local server.

#include "exchange/formats/cooklang.h"
#include "exchange/formats/jsonview.h"
#include "exchange/importfile.h"
#include "exchange/formats/mastercook.h"
#include "exchange/formats/mealmaster.h"
#include "exchange/formats/recipeml.h"
#include "exchange/formats/schemaorg.h"
#include "exchange/formats/textdecoding.h"
#include "exchange/formats/textlines.h"
#include "exchange/webfetch.h"
#include "resources/strings.h"
#include "testsupport.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif
#include <QtTest>

using namespace bd;

namespace {

const QString kImported = QStringLiteral("Imported");
const ReadContext kContext{kImported, 0};

QList<Recipe> recipes(const RecipeBook& book) { return bdtest::recipesOf(book); }
QList<Recipe> recipes(const RecipeList& list) { return QList<Recipe>(list.recipes.begin(), list.recipes.end()); }

// The categories of the recipes read, one for each run of recipes of the
// same category.
QStringList categories(const RecipeList& list)
{
    QStringList out;
    for (const Recipe& r : list.recipes)
        if (out.isEmpty() || out.last() != r.category)
            out << r.category;
    return out;
}

// What a reader read, kept in list.
const RecipeList& into(RecipeList& list, RecipeList read)
{
    list = std::move(read);
    return list;
}

// Every text of every recipe read, with its category.
QStringList texts(const RecipeList& list)
{
    QStringList out;
    for (const Recipe& r : list.recipes) {
        out << r.category;
        for (int i = 0; i < RChildCount; ++i)
            out << r[i];
    }
    return out;
}

// Writes a file of bytes in dir; its path.
QString writeIn(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    bdtest::writeFile(path, bytes);
    return path;
}

QByteArray crlf(const QList<QByteArray>& lines) { return lines.join("\r\n") + "\r\n"; }

// A MasterCook text recipe as the program lays it out.
QByteArray mxpRecipe(const QByteArray& title, const QList<QByteArray>& ingredients, const QList<QByteArray>& directions,
                     const QList<QByteArray>& notes = {})
{
    QList<QByteArray> l{"                     *  Exported from  MasterCook  *",
                        "",
                        "                " + title,
                        "",
                        "Recipe By     : Jane Doe",
                        "Serving Size  : 8     Preparation Time :1:30",
                        "Categories    : Desserts                         Pies",
                        "                Fruit",
                        "",
                        "  Amount  Measure       Ingredient -- Preparation Method",
                        "--------  ------------  --------------------------------"};
    l << ingredients << "" << directions << ""
      << "                   - - - - - - - - - - - - - - - - - - -"
      << "" << notes;
    return crlf(l);
}

QByteArray row(const char* amount, const char* measure, const char* text)
{
    return QByteArray(amount).rightJustified(8) + "  " + QByteArray(measure).leftJustified(12) + "  " + text;
}

// A one-connection HTTP server on 127.0.0.1 answering each path from a table.
class PageServer : public QObject {
public:
    struct Answer {
        QByteArray head; // status line and headers, without the blank line
        QByteArray body;
        bool silent = false; // never answers
        int pauseMs = 0;     // sends the first half of the body, the rest after this pause
    };
    QHash<QByteArray, Answer> answers;
    int requests = 0;
    int waiting = 0;     // silent requests whose connection is still open
    int mostWaiting = 0; // the most of them open at the same time

    PageServer()
    {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    buffer_[s] += s->readAll();
                    const QByteArray& got = buffer_[s];
                    if (!got.contains("\r\n\r\n"))
                        return;
                    ++requests;
                    const QByteArray path = got.split(' ').value(1);
                    buffer_.remove(s);
                    const Answer a = answers.value(path, Answer{"HTTP/1.1 404 Not Found", "no such page"});
                    if (a.silent) {
                        mostWaiting = std::max(mostWaiting, ++waiting);
                        QObject::connect(s, &QTcpSocket::disconnected, this, [this] { --waiting; });
                        return;
                    }
                    const QByteArray head = a.head + "\r\nContent-Length: " + QByteArray::number(a.body.size()) +
                                            "\r\nConnection: close\r\n\r\n";
                    if (a.pauseMs > 0) {
                        s->write(head + a.body.left(a.body.size() / 2));
                        QTimer::singleShot(a.pauseMs, s, [s, rest = a.body.mid(a.body.size() / 2)] {
                            s->write(rest);
                            s->disconnectFromHost();
                        });
                        return;
                    }
                    s->write(head + a.body);
                    s->disconnectFromHost();
                });
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    QUrl url(const char* path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(QLatin1String(path)));
    }

private:
    QTcpServer server_;
    QHash<QTcpSocket*, QByteArray> buffer_;
};

const QByteArray kPage =
    "<!DOCTYPE html><html><head><title>Pie</title>\n"
    "<script "
    "type=\"application/ld+json\">{\"@context\":\"https://schema.org\",\"@type\":\"WebSite\",\"name\":\"Site\"}</"
    "script>\n"
    "<script type=\"application/ld+json\">\n"
    "{\"@context\":\"https://schema.org\",\"@graph\":[{\"@type\":\"Organization\",\"name\":\"Pies &amp; Co\"},\n"
    "{\"@type\":\"Person\",\"@id\":\"https://pies.test/#ana\",\"name\":\"Ana L&oacute;pez\"},\n"
    "{\"@type\":[\"Recipe\",\"NewsArticle\"],\"name\":\"Cherry Pie &amp; Cream\",\n"
    " \"description\":\"A summer pie.\tBest cold.\n Really.\",\n"
    " \"author\":[{\"@id\":\"https://pies.test/#ana\"}],\n"
    " \"image\":[\"pics/cherry.png\"],\n"
    " \"recipeYield\":[\"8\",\"8 slices\"], \"prepTime\":\"PT1H15M\", \"cookTime\":\"PT45M\", "
    "\"totalTime\":\"P0DT2H0M\",\n"
    " \"recipeCategory\":[\"Dessert\",\"Baking\"], \"recipeCuisine\":\"American\", \"keywords\":\"pie, cherries\",\n"
    " \"aggregateRating\":{\"@type\":\"AggregateRating\",\"ratingValue\":\"4.5\",\"bestRating\":5,\"ratingCount\":12},"
    "\n"
    " \"nutrition\":{\"@type\":\"NutritionInformation\",\"calories\":\"320 kcal\",\"saturatedFatContent\":\"6 g\"},\n"
    " \"recipeIngredient\":[\"2 cups cherries\",\"1 &frac12; cups flour\",\"1 pinch salt&#8230;\"],\n"
    " \"recipeInstructions\":[{\"@type\":\"HowToSection\",\"name\":\"Crust\",\"itemListElement\":[\n"
    "   {\"@type\":\"HowToStep\",\"text\":\"Mix the flour.\"},{\"@type\":\"HowToStep\",\"text\":\"Roll it "
    "<b>thin</b>.\"}]},\n"
    "  {\"@type\":\"HowToSection\",\"name\":\"Filling\",\"itemListElement\":[{\"@type\":\"HowToStep\",\"text\":\"Add "
    "the cherries.\"}]}]}\n"
    "]}\n</script></head><body>Pie</body></html>\n";

} // namespace

class TestReaders : public QObject {
    Q_OBJECT
private slots:
    // JSON read the quicker way reads exactly as Qt's parser reads it:
    // escapes made plain only where a string may hold the character.
    void jsonEscapesReadTheSame()
    {
        for (const char* json :
             {"{\"a\": \"one\\ntwo\\r\\tthree\\/four\"}", "{\"q\": \"say \\\"hi\\\" \\\\ back\\\\\"}",
              "{\"u\": \"\\u00e9t\\u00E9 \\u20ac\\uFFFD \\u0022 \\u005c \\u0007 \\ud83c\\udf70\"}",
              "[{\"k\\n\": [\"\\b\\f\", 1, true]}, \"\\\\n\"]", "{\"cut\": \"a\\", "{\"bad\": \"\\x\"}"}) {
            QJsonParseError expectedError{}, error{};
            const QJsonDocument expected = QJsonDocument::fromJson(json, &expectedError);
            QCOMPARE(parsedJson(json, &error), expected);
            QCOMPARE(error.error == QJsonParseError::NoError, expectedError.error == QJsonParseError::NoError);
        }
        // A recipe file read whole: an escaped backslash before a slash
        // stays a backslash, and the escapes after it are read right too.
        const RecipeList read = readSchemaOrgJson(
            "{\"@type\":\"Recipe\",\"name\":\"Pie\",\"recipeIngredient\":[\"1\\\\/2 \\\"cup\\\" "
            "\\u00e9t\\u00e9\\\\n\", \"a\\/b\"]}",
            kContext);
        QCOMPARE(read.count(), 1);
        QCOMPARE(read.recipes[0].ing, QString::fromUtf8("1\\/2 \"cup\" été\\n\na/b"));
        // A raw control character (which JSON does not allow, and which is
        // dropped), an escape and an accent at every place of the blocks a
        // string is looked through in.
        for (int at = 0; at < 40; ++at) {
            const QByteArray before(at, 'a');
            const RecipeList one = readSchemaOrgJson("{\"@type\":\"Recipe\",\"name\":\"" + before +
                                                         "\x01"
                                                         "b\",\"recipeIngredient\":[\"" +
                                                         before + "\\\"c\xc3\xa9\"]}",
                                                     kContext);
            QCOMPARE(one.count(), 1);
            QCOMPARE(one.recipes[0].title, QString::fromLatin1(before + "b"));
            QCOMPARE(one.recipes[0].ing, QString::fromLatin1(before + "\"c") + QChar(0xE9));
        }
    }

    // Most JSON is parsed by simdjson, JSON written carelessly by Qt's
    // parser once cleaned: both read a recipe alike, with an object's fields
    // in the order of their names and a name given twice with its last value.
    void jsonReadAlikeByEitherParser()
    {
        auto careless = [](QByteArray json) {
            // A comma before the last bracket, which only the cleaning takes.
            const qsizetype last = json.lastIndexOf(json.startsWith('[') ? ']' : '}');
            return json.insert(last, ",");
        };
        auto same = [](const RecipeList& a, const RecipeList& b) {
            QCOMPARE(a.recipes.size(), b.recipes.size());
            for (size_t i = 0; i < a.recipes.size(); ++i)
                for (int child = 0; child < RChildCount; ++child)
                    QCOMPARE(a.recipes[i][child], b.recipes[i][child]);
            QCOMPARE(a.skipped, b.skipped);
        };
        const QByteArray soup =
            "{\"@type\":\"Recipe\",\"name\":\"First\",\"name\":\"Pea soup\",\"recipeIngredient\":[\"1 cup peas\","
            "\"2 \\u00bd cups stock \\ud83e\\udd63\"],\"recipeInstructions\":[{\"@type\":\"HowToSection\","
            "\"name\":\"Soup\",\"itemListElement\":[{\"@type\":\"HowToStep\",\"text\":\"Boil.\"},"
            "{\"@type\":\"HowToStep\",\"text\":\"Blend.\"}]}],\"recipeYield\":[4,\"4 bowls\"],\"prepTime\":"
            "\"PT10M\",\"cookTime\":\"PT1H\",\"nutrition\":{\"sodiumContent\":\"1 g\",\"calories\":\"90 kcal\","
            "\"fatContent\":\"2 g\",\"fatContent\":\"3 g\",\"@type\":\"NutritionInformation\"},"
            "\"aggregateRating\":{\"ratingValue\":4.25,\"ratingCount\":12345678901234,\"bestRating\":5},"
            "\"image\":[{\"url\":\"pea.jpg\"}],\"recipeCategory\":\"Soup, Starter\",\"keywords\":[\"peas\",\"green\"]}";
        // Recipes kept under names out of order, one referring to its author.
        const QByteArray graph =
            "{\"@context\":\"https://schema.org\",\"zeta\":{\"@type\":\"Recipe\",\"name\":\"Z dish\","
            "\"recipeIngredient\":[\"z\"]},\"@graph\":[{\"@id\":\"#cook\",\"@type\":\"Person\",\"name\":\"Ana\"},"
            "{\"@type\":\"Recipe\",\"name\":\"Graph dish\",\"author\":{\"@id\":\"#cook\"},\"recipeIngredient\":"
            "[\"g\"]}],\"alpha\":{\"@type\":\"Recipe\",\"name\":\"A dish\",\"recipeIngredient\":[\"a\"]}}";
        // Nutrition facts past the few dozen an object is sorted in place
        // for, named backwards, one of them twice.
        QByteArray facts;
        for (int i = 40; i > 0; --i)
            facts += "\"fact" + QByteArray::number(i).rightJustified(2, '0') + "Content\":\"" + QByteArray::number(i) +
                     " g\",";
        const QByteArray many = "{\"@type\":\"Recipe\",\"name\":\"Broth\",\"recipeIngredient\":[\"bones\"],"
                                "\"nutrition\":{" +
                                facts + "\"fact07Content\":\"seven g\"}}";
        // A list large enough to be read in pieces when cleaned, its
        // recipes referring to an author at its end.
        QByteArray list = "[";
        for (int i = 0; i < 400; ++i)
            list += "{\"@type\":\"Recipe\",\"name\":\"Loaf " + QByteArray::number(i) +
                    "\",\"author\":{\"@id\":\"#baker\"},\"recipeIngredient\":[\"500 g flour\",\"1 tsp salt\"],"
                    "\"recipeInstructions\":\"Knead the dough for ten minutes.\\nBake it for forty.\","
                    "\"recipeYield\":2,\"description\":\"A plain white loaf, good for toast and sandwiches.\"},";
        list += "{\"@id\":\"#baker\",\"@type\":\"Person\",\"name\":\"Bo\"}]";

        // The one is simdjson's, the other Qt's.
        const std::optional<ParsedJsonView> parsed = ParsedJsonView::parse(soup);
        QVERIFY(parsed);
        QVERIFY(!ParsedJsonView::parse(careless(soup)));
        const JsonViewObject o = parsed->root().toObject();
        QCOMPARE(o.value(QLatin1String("name")).toString(), QStringLiteral("Pea soup"));
        QCOMPARE(o.size(), 12); // "name" given twice
        QVERIFY(o.value(QLatin1String("none")).isUndefined());
        for (const QByteArray& json : {soup, graph, many, list}) {
            const RecipeList quick = readSchemaOrgJson(json, kContext);
            const RecipeList cleaned = readSchemaOrgJson(careless(json), kContext);
            QVERIFY(quick.count() > 0);
            same(quick, cleaned);
        }
        const RecipeList one = readSchemaOrgJson(soup, kContext);
        QCOMPARE(one.recipes[0].title, QStringLiteral("Pea soup"));
        QVERIFY(one.recipes[0].other.contains(QStringLiteral("Nutrition: calories: 90 kcal, fat: 3 g, sodium: 1 g")));
        QCOMPARE(one.recipes[0].yield, QStringLiteral("4 bowls"));
        const RecipeList three = readSchemaOrgJson(graph, kContext);
        QCOMPARE(three.count(), 3);
        QCOMPARE(three.recipes[0].title, QStringLiteral("Graph dish"));
        QVERIFY(three.recipes[0].other.contains(QStringLiteral("Ana")));
        QCOMPARE(three.recipes[2].title, QStringLiteral("Z dish"));
        QVERIFY(readSchemaOrgJson(many, kContext)
                    .recipes[0]
                    .other.contains(QStringLiteral("fact01: 1 g, fact02: 2 g, fact03: 3 g")));
        QVERIFY(readSchemaOrgJson(many, kContext).recipes[0].other.contains(QStringLiteral("fact07: seven g")));
        QCOMPARE(readSchemaOrgJson(list, kContext).count(), 400);
        // What simdjson refuses but is JSON all the same (a lone surrogate)
        // is read by Qt's parser.
        QCOMPARE(readSchemaOrgJson("{\"@type\":\"Recipe\",\"name\":\"Odd \\ud800 tea\",\"recipeIngredient\":[\"tea\"]}",
                                   kContext)
                     .count(),
                 1);
    }

    void textConversions()
    {
        QCOMPARE(durationText(u"PT1H15M"), QStringLiteral("1 h 15 min"));
        QCOMPARE(durationText(u"P0DT0H30M"), QStringLiteral("30 min"));
        QCOMPARE(durationText(u"PT90M"), QStringLiteral("1 h 30 min"));
        QCOMPARE(durationText(u"P1DT2H"), QStringLiteral("1 d 2 h"));
        QCOMPARE(durationText(u"PT0S"), QString());
        QCOMPARE(durationText(u" 20 minutes "), QStringLiteral("20 minutes"));
        QCOMPARE(durationText(u"pt1,5h"), QStringLiteral("1 h 30 min"));
        QCOMPARE(durationText(u"P1W"), QStringLiteral("7 d"));
        QCOMPARE(durationText(u"PT0.25H"), QStringLiteral("15 min"));
        QCOMPARE(durationText(u"PT0.0083333333333333333H"), QStringLiteral("30 s")); // past exact digits
        // Months, designators out of order or twice, numbers without one: as written.
        for (const char16_t* kept : {u"P1M", u"PT5M1H", u"PT5M5M", u"PTT5M", u"PT5", u"PT.5M", u"P5H"})
            QCOMPARE(durationText(kept), QString::fromUtf16(kept));
        QCOMPARE(clockTimeText(u"0:45"), QStringLiteral("45 min"));
        QCOMPARE(clockTimeText(u"0:00"), QString());
        QCOMPARE(decodeEntities(u"Fish &amp; chips &eacute;&#233;&#xE9; &#150; &bogus; & so"),
                 QString::fromUtf8("Fish & chips ééé – &bogus; & so"));
        QCOMPARE(htmlText(u"<p>One <b>two</b></p><ul><li>a</li><li>b &lt;c&gt;</li></ul>"),
                 QStringLiteral("One two\n\na\nb <c>"));
        // Text without markup: each CR a line break of its own, spaces simplified line by line.
        QCOMPARE(htmlText(u" a  b \r\nc\rd\n\n\n e\t"), QStringLiteral("a b\n\nc\nd\n\ne"));
        QCOMPARE(htmlText(u"a &amp; b\r\nc"), QStringLiteral("a & b\n\nc"));
        // A reference, a tag or a carriage return at every place of the
        // blocks a text is looked through in.
        for (int at = 1; at < 20; ++at) {
            const QString before(at, QLatin1Char('a'));
            QCOMPARE(htmlText(QString(before + QStringLiteral("&amp;b"))), before + QStringLiteral("&b"));
            QCOMPARE(htmlText(QStringView(QString(before + QStringLiteral("<b>c</b>")))), before + QStringLiteral("c"));
            QCOMPARE(htmlText(QString(before + QStringLiteral("\rd"))), before + QStringLiteral("\nd"));
        }
        // UTF-8 text is seen as plain where the look at its characters
        // sees it so and it is ASCII, whatever stands where in its blocks.
        for (int at = 0; at < 36; ++at) {
            const QByteArray before(at, 'a');
            for (const char* mark :
                 {"", " b", "&amp;b", "<b>", "\rd", "\nd", "\td", "  b", " ", "\xc3\xa9", "\x7f", "b\x01"})
                for (const QByteArray& text : {before + mark, mark + before, before + mark + before}) {
                    const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return uchar(c) < 0x80; });
                    QCOMPARE(plainSimpleAscii(text), ascii && plainSimpleLine(QString::fromLatin1(text)));
                }
        }
        // Lines tidy already are kept; any other blank line or space is tidied.
        QCOMPARE(tidyLines(u"a b\nc\n\nd"), QStringLiteral("a b\nc\n\nd"));
        for (const char16_t* untidy : {u"a b\nc\n\n\nd", u"\na b\nc\n\nd", u"a b\nc\n\nd\n", u"a b\nc\n \nd",
                                       u"a  b\nc\n\nd", u"a b \nc\n\nd", u"a b\nc\r\n\nd"}) {
            QCOMPARE(tidyLines(untidy), QStringLiteral("a b\nc\n\nd"));
            QCOMPARE(tidyLines(QString::fromUtf16(untidy)), QStringLiteral("a b\nc\n\nd"));
            QCOMPARE(tidyLines(untidy, true), QStringLiteral("a b\nc\n\nd"));
            QCOMPARE(tidyLines(QString::fromUtf16(untidy), true), QStringLiteral("a b\nc\n\nd"));
        }
        // Where a lone CR ends a line too.
        for (const char16_t* text : {u"a b\nc\n\nd", u"a b\rc\n\nd", u"a b\rc\r\rd", u"\ra b\nc\n\nd\r"}) {
            QCOMPARE(tidyLines(text, true), QStringLiteral("a b\nc\n\nd"));
            QCOMPARE(tidyLines(QString::fromUtf16(text), true), QStringLiteral("a b\nc\n\nd"));
        }
        QCOMPARE(tidyLines(QStringLiteral("one line"), true), QStringLiteral("one line"));
        // Raw control characters inside strings, and an escape JSON lacks.
        QCOMPARE(cleanJson(u"{\"a\":\"x\ny\t\x01z\\'\"}\n"), QByteArray("{\"a\":\"x\\ny\\tz'\"}\n"));
        // UTF-16 with its byte order mark, both byte orders.
        const QString text = QString::fromUtf8("Crème brûlée");
        QByteArray le("\xff\xfe"), be("\xfe\xff");
        for (QChar c : text) {
            le += char(c.unicode() & 0xff);
            le += char(c.unicode() >> 8);
            be += char(c.unicode() >> 8);
            be += char(c.unicode() & 0xff);
        }
        QCOMPARE(decodeAnyText(le), text);
        QCOMPARE(decodeAnyText(be), text);
        QCOMPARE(decodeAnyText("Cr\xe8me"), text.left(5));
        // Windows-1252's own characters (0x80 to 0x9F) and Latin-1's, at
        // every place of the blocks the text is looked through in.
        for (int at = 0; at < 20; ++at) {
            const QByteArray ascii(20, 'a');
            QByteArray bytes = ascii;
            bytes.insert(at, "\x80\x93\x9f\xe9");
            QString expected = QString::fromLatin1(ascii);
            expected.insert(at, QString::fromUtf8("€“Ÿé"));
            QCOMPARE(decodeRecipeText(bytes), expected);
            // A text that is UTF-8 all through is read as UTF-8, one cut short is not.
            const QByteArray utf8 = ascii.left(at) + "\xc3\xa9";
            QCOMPARE(decodeRecipeText(utf8), QString::fromLatin1(ascii.left(at)) + QChar(0xE9));
            QCOMPARE(decodeRecipeText(utf8.chopped(1)), QString::fromLatin1(ascii.left(at)) + QChar(0xC3));
        }
        // A long text is looked through and decoded in halves: a character
        // of up to four bytes standing across the middle, a mark of order
        // there (a character) and one at the start (dropped), and a byte
        // that is not UTF-8 in either half.
        const QByteArray half(300 * 1024, 'a');
        for (const QByteArray& middle : {QByteArray("\xc3\xa9"), QByteArray("\xe2\x82\xac"),
                                         QByteArray("\xf0\x9f\x8d\x8b"), QByteArray("\xef\xbb\xbf")}) {
            for (int shift = 0; shift < 5; ++shift) {
                // The middle of the text is shift bytes after the character's start.
                const QByteArray after(half.size() + 2 * shift - middle.size(), 'b');
                const QByteArray bytes = half + middle + after;
                // (A mark of order after other text is a character of it.)
                const QString expected = QString::fromUtf8(half + middle + after);
                QVERIFY(validUtf8(bytes));
                QCOMPARE(decodeRecipeText(bytes), expected);
                QCOMPARE(decodeRecipeText("\xef\xbb\xbf" + bytes), expected);
                QCOMPARE(decodeRecipeText(QByteArrayView(bytes), true), expected);
                for (const qsizetype wrong : {qsizetype(10), bytes.size() - 10}) {
                    QByteArray latin = bytes;
                    latin[wrong] = '\xe9';
                    QVERIFY(!validUtf8(latin));
                    QCOMPARE(decodeRecipeText(latin).at(wrong), QChar(0xE9));
                }
            }
        }
    }

    void masterCookText()
    {
        const QByteArray pie = mxpRecipe(
            "Apple Pie: Grandma's",
            {row("2", "cups", "flour -- sifted"), row("1/2", "teaspoon", "salt"), row("", "", "-- or to taste"),
             row("6", "", "apples, peeled"), row("", "", "ICING"), row("1", "c.", "sugar"),
             row("2", "tablespoons", "unsalted butter, softened at room temperature for about"),
             row("", "", "an hour")},
            {"Mix the flour and salt in a large bowl, then cut in the butter until it looks", "like coarse crumbs.", "",
             "Bake at 350\xb0 for 45 minutes."},
            {"NOTES : Best the next day.", "", "Source:", "  \"The Caf\xe9 Book\"", "", "", "", "Digest text."});
        const QByteArray soup = crlf({"*  Exported from  MasterCook II  *", "", "Soup", "",
                                      "Recipe By     :", "Serving Size  : 0     Preparation Time :0:00",
                                      "Categories    :", "", "  Amount  Measure       Ingredient -- Preparation Method",
                                      "--------  ------------  --------------------------------",
                                      row("1", "quart", "stock"), "  1 lb   beef, out of its columns", "",
                                      row("2", "", "leeks"), "", "Simmer.", "", "- - - - - - - - - - - - -", "",
                                      // Values on the line after their keys, as later exports write them.
                                      "Yield:", "  \"6 bowls\"", "Start to Finish Time:", "  \"1:15\"",
                                      "T(Cook):", "  \"0:40\"", "T(Chill):", "", "  \"0:30\"", "T(Rest):", "  \"0:00\"",
                                      "Source:", "  \"Soup Book\"", "T(Prep):"});
        // Mail text around and between the recipes; a last one cut short.
        const QByteArray digest = "From: list\r\nSubject: Digest\r\n\r\n" + pie + "------------------------------\r\n" +
                                  soup + "\r\n*  Exported from  MasterCook  *\r\n\r\n";
        RecipeList book;
        const RecipeList read = into(book, readMasterCookText(decodeAnyText(digest), kContext));
        QCOMPARE(read.count(), 2);
        QCOMPARE(read.skipped, QVector<int>{int(digest.left(digest.lastIndexOf("*  Exported")).count('\n')) + 1});
        QCOMPARE(categories(book), QStringList({QStringLiteral("Desserts"), kImported}));
        const QList<Recipe> r = recipes(book);
        QCOMPARE(r[0].title, QString::fromUtf8("Apple Pie - Grandma’s"));
        QCOMPARE(r[0].yield, QStringLiteral("8"));
        QCOMPARE(r[0].preptime, QStringLiteral("1 h 30 min"));
        QCOMPARE(r[0].ing, QStringLiteral("2 cups flour -- sifted\n1/2 teaspoon salt -- or to taste\n6 apples, peeled\n"
                                          "ICING\n1 c. sugar\n2 tablespoons unsalted butter, softened at room "
                                          "temperature for about an hour"));
        QCOMPARE(r[0].prep, QString::fromUtf8("Mix the flour and salt in a large bowl, then cut in the butter until it "
                                              "looks like coarse crumbs.\n\nBake at 350° for 45 minutes."));
        QCOMPARE(r[0].other, QString::fromUtf8("Recipe by: Jane Doe\nCategories: Desserts, Pies, Fruit\n\n"
                                               "NOTES : Best the next day.\n\nSource:\n\"The Café Book\""));
        // A blank line inside the table; no yield, time or category.
        QCOMPARE(r[1].ing, QStringLiteral("1 quart stock\n1 lb beef, out of its columns\n2 leeks"));
        QCOMPARE(r[1].prep, QStringLiteral("Simmer."));
        QCOMPARE(r[1].yield, QStringLiteral("6 bowls"));
        QCOMPARE(r[1].cooktime, QStringLiteral("40 min"));
        QCOMPARE(r[1].other, QStringLiteral("Total time: 1 h 15 min\nChill: 30 min\nSource:\n\"Soup Book\"\nT(Prep):"));
        for (const QString& empty : {r[1].preptime, r[1].image})
            QVERIFY(empty.isEmpty());

        // A file is read from its bytes, each recipe decoded on its own: the
        // same book and the same line left out, from Windows-1252 and from
        // UTF-8 after a byte order mark.
        QTemporaryDir dir;
        for (const QByteArray& bytes : {digest, QByteArray("\xef\xbb\xbf") + decodeAnyText(digest).toUtf8()}) {
            RecipeList fromFile;
            const ImportFileRead file = readImportFile(writeIn(dir, QStringLiteral("digest.txt"), bytes), fromFile,
                                                       kContext);
            QCOMPARE(file.kind, ImportKind::MasterCook);
            QCOMPARE(file.unreadable, read.skipped);
            QCOMPARE(texts(fromFile), texts(book));
        }
    }

    // The export's own data lines are not recipe text: the word for no
    // ingredients, and the links of its nutrient data.
    void masterCookTextLeavesOutItsDataLines()
    {
        QByteArray bytes = mxpRecipe("Apple Baklava", {"*****  NONE  *****"}, {"Layer and bake."},
                                     {"Serving Ideas : with cream", "", "", "Nutr. Assoc. : 0 1374 0 0 0", ""}) +
                           mxpRecipe("Stew", {row("1", "lb", "beef")}, {"Simmer."}, {"Nutr. Assoc. : 0 0"});
        // Some exports put the links before a shortened end line.
        QByteArray shortEnd = mxpRecipe("Drops", {row("1", "c", "flour")},
                                        {"Bake in moderate oven.", "", "Nutr. Assoc. : 0 1374 1021"}, {"Good cold."});
        shortEnd.replace("- - - - - - - - - - - - - - - - - - -", "- - - -");
        bytes += shortEnd;
        RecipeList book;
        QCOMPARE(into(book, readMasterCookText(decodeAnyText(bytes), kContext)).count(), 3);
        const QList<Recipe> r = recipes(book);
        QVERIFY(r[0].ing.isEmpty());
        QCOMPARE(r[0].prep, QStringLiteral("Layer and bake."));
        QVERIFY(!r[0].other.contains(QStringLiteral("Nutr")) && r[0].other.endsWith(QStringLiteral("with cream")));
        QCOMPARE(r[1].ing, QStringLiteral("1 lb beef"));
        QVERIFY(!r[1].other.contains(QStringLiteral("Nutr")));
        QCOMPARE(r[2].prep, QStringLiteral("Bake in moderate oven."));
        QVERIFY(r[2].other.endsWith(QStringLiteral("Good cold.")) && !r[2].other.contains(QLatin1Char('-')));
    }

    // MasterCook text as cooks typed it and mailing lists passed it on:
    // the "From:" line of a recipe kept, lines typed with breaks inside a
    // sentence joined, ingredients going on in the next row, a category
    // with a comma, a list's footer left out, notes with blank lines.
    void masterCookTextAsTyped()
    {
        QByteArray bytes = mxpRecipe(
            "Fruit Dip",
            {row("2", "Large", "apples -- peeled, cored, and"), row("", "", "cubed"), row("1", "cup", "yogurt"),
             row("", "", "salt -- to taste"),
             // A row filled to the export's width goes on in the next one.
             row("2", "tablespoons", "Dark rum, the kind from the small islands, aged five"), row("", "", "Years"),
             row("1", "teaspoon", "Vanilla essence, the kind from the small isle, aged"), row("", "", "Sugar"),
             // A preparation naming the part taken: no line to go on.
             row("", "", "pepper -- dash of"), row("", "", "lemon or lime wedges")},
            {"Mix the dip in a large bowl the night before, so that the flavours meet.",
             "Wash the fruit and soak it in water. In a large bowl, put 3 cups",
             "of yogurt and the honey; stir until smooth and add the cubes.", "Serve cold", "with crackers", "",
             // Wrapped at 50 columns, one line lengthened by hand.
             "Dry the crumbs out in a slow oven, stirring, for",
             "about 15 minutes. Cook the onion and the carrots in the butter until soft.", "Place the pumpkin in a",
             "buttered pan.", "", "From: Why Be Fat", "", "From: \"Chris D\" <chris@example.org>"},
            {"NOTES : Keeps a day.", "", "", "Good with pears too.", "", "T(Bake):", "  \"0:25\"", "",
             "- -----------------------------------------------------------------------",
             "To unsubscribe from this list, send a message."});
        bytes.replace("Categories    : Desserts                         Pies",
                      "Categories    : Meat, Miscellaneous              Dips");
        // A digest's mail header after a recipe ends it.
        bytes += crlf({"From: list@example.org", "Subject: Recipes", "", "Next message."});
        RecipeList book;
        QCOMPARE(into(book, readMasterCookText(decodeAnyText(bytes), kContext)).count(), 1);
        const Recipe r = recipes(book).first();
        QCOMPARE(r.category, QStringLiteral("Meat, Miscellaneous"));
        QCOMPARE(r.ing, QStringLiteral("2 Large apples -- peeled, cored, and cubed\n1 cup yogurt\nsalt -- to taste\n"
                                       "2 tablespoons Dark rum, the kind from the small islands, aged five Years\n"
                                       "1 teaspoon Vanilla essence, the kind from the small isle, aged\nSugar\n"
                                       "pepper -- dash of\nlemon or lime wedges"));
        QCOMPARE(r.prep, QStringLiteral("Mix the dip in a large bowl the night before, so that the flavours meet. "
                                        "Wash the fruit and soak it in water. In a large bowl, put 3 cups of yogurt "
                                        "and the honey; stir until smooth and add the cubes.\nServe cold\n"
                                        "with crackers\n\nDry the crumbs out in a slow oven, stirring, for about 15 "
                                        "minutes. Cook the onion and the carrots in the butter until soft. Place the "
                                        "pumpkin in a buttered pan.\n\nFrom: Why Be Fat\n\n"
                                        "From: \"Chris D\" <chris@example.org>"));
        QCOMPARE(r.cooktime, QStringLiteral("25 min"));
        QCOMPARE(r.other, QStringLiteral("Recipe by: Jane Doe\nCategories: Meat, Miscellaneous, Dips, Fruit\n\n"
                                         "NOTES : Keeps a day.\n\nGood with pears too."));
    }

    // MasterCook XML's decimal yields, RecipeML's alternatives and
    // sources, schema.org's text lists, several JSON values in one file,
    // and the fields a page may name otherwise.
    void otherFormatsAsWritten()
    {
        RecipeList book;
        into(book, readMasterCookXml("<mx2><RcpE name=\"Jam\"><Yield unit=\"cups\" qty=\"2.000000\"/>"
                                     "<IngR name=\"plums\" qty=\"1.500000\" unit=\"lb\"/></RcpE>"
                                     "<RcpE name=\"Jelly\"><Yield unit=\"quarts\" qty=\"1.500000\"/>"
                                     "<IngR name=\"apples\"/></RcpE></mx2>",
                                     kContext));
        QCOMPARE(recipes(book)[0].yield, QStringLiteral("2 cups"));
        QCOMPARE(recipes(book)[1].yield, QStringLiteral("1.5 quarts"));

        into(book, readRecipeML("<recipeml><recipe><head><title>Cookies</title><source><srcitem>Colleen</srcitem>"
                                "<srcitem>Mona</srcitem></source></head><ingredients>"
                                "<ing><amt><qty>1</qty><unit>cup</unit></amt><item>butter</item>"
                                "<alt-ing><amt><qty>2</qty><unit>cups</unit></amt><item>margarine</item></alt-ing>"
                                "<alt-ing><item>lard</item></alt-ing></ing>"
                                "<ing><item>sugar</item></ing></ingredients>"
                                "<directions><step>Bake.</step></directions></recipe></recipeml>",
                                {kImported, 300}));
        QCOMPARE(recipes(book)[0].ing, QStringLiteral("1 cup butter, o\n2 cups margarine, o\nlard\nsugar"));
        QCOMPARE(recipes(book)[0].other, QStringLiteral("Fuente: Colleen, Mona"));

        // Values one after another; a list of categories in one text; the
        // headline and "ingredients" of older pages; a picture on the web.
        const QByteArray json =
            "{\"@type\":\"Recipe\",\"name\":\"Risotto\",\"recipeCategory\":\"Dinner, Main course, Side dish\","
            "\"recipeIngredient\":[\"rice\"],\"image\":{\"url\":\"https://img.test/risotto.jpg\"}}\n"
            "{\"@type\":\"Recipe\",\"headline\":\"Old Page\",\"ingredients\":[\"flour\",\"water\"],"
            "\"recipeInstructions\":\"Knead.\"}\n";
        QTemporaryDir dir;
        RecipeList source;
        const ImportFileRead read = readImportFile(writeIn(dir, QStringLiteral("two.jsonld"), json), source, kContext);
        QCOMPARE(read.kind, ImportKind::WebPage);
        QCOMPARE(source.count(), 2);
        const QList<Recipe> r = recipes(source);
        QCOMPARE(r[0].category, QStringLiteral("Dinner"));
        QCOMPARE(r[0].other, QStringLiteral("Categories: Dinner, Main course, Side dish\n"
                                            "Picture: https://img.test/risotto.jpg"));
        QVERIFY(r[0].image.isEmpty());
        QCOMPARE(r[1].title, QStringLiteral("Old Page"));
        QCOMPARE(r[1].ing, QStringLiteral("flour\nwater"));
        // A page's block hidden in CDATA.
        into(book, readSchemaOrg(u"<html><script type=\"application/ld+json\">//<![CDATA[\n"
                                 u"{\"@type\":\"Recipe\",\"name\":\"Hidden\",\"recipeIngredient\":[\"salt\"]}\n//]]>"
                                 u"</script></html>",
                                 kContext));
        QCOMPARE(importList(book), QStringList{QStringLiteral("Hidden")});
    }

    // Cooklang marks: a comment starts a word, "=" fixes a quantity, "@-"
    // is a modifier, a name's spaces are simplified, and steps alone make
    // a recipe.
    void cooklangMarks()
    {
        RecipeList book;
        into(book, readCooklang(u"Cook the @-onion{1} until well--done with @salt{=1%tsp}. -- a comment\n"
                                u"Add @sea\tsalt{}, @olive  oil{} and @caf\u00e9  au lait{}.\n",
                                QStringLiteral("Onions"), kContext));
        const Recipe r = recipes(book).first();
        QCOMPARE(r.ing, QStringLiteral("1 onion\n1 tsp salt\nsea salt\nolive oil\ncaf\u00e9 au lait"));
        QCOMPARE(r.prep, QStringLiteral("Cook the onion until well--done with salt. Add sea salt, olive oil and "
                                        "caf\u00e9 au lait."));
        QCOMPARE(into(book, readCooklang(u"Boil the water.\n", QStringLiteral("Water"), kContext)).count(), 1);
        QCOMPARE(recipes(book).first().prep, QStringLiteral("Boil the water."));
        // A step's lines are read as one line: a name may go on into the
        // next, also where a line is indented.
        QCOMPARE(into(book, readCooklang(u"Add the @big\napple{2} and the\n  @green\npear{1}.\n",
                                         QStringLiteral("Fruit"), kContext))
                     .count(),
                 1);
        QCOMPARE(recipes(book).first().ing, QStringLiteral("2 big apple\n1 green pear"));
        QCOMPARE(recipes(book).first().prep, QStringLiteral("Add the big apple and the green pear."));
        // Comments after steps already read, one in the middle of a step,
        // one over two lines.
        QCOMPARE(into(book, readCooklang(u"Chop the @onion{1}.\n\nFry it in @oil{2%tbsp}\nuntil soft -- not brown\n"
                                         u"[- a note\nover lines -]and add @salt.\n",
                                         QStringLiteral("Onions"), kContext))
                     .count(),
                 1);
        QCOMPARE(recipes(book).first().ing, QStringLiteral("1 onion\n2 tbsp oil\nsalt"));
        QCOMPARE(recipes(book).first().prep,
                 QStringLiteral("Chop the onion.\n\nFry it in oil until soft and add salt."));
        // Characters a book cannot hold are dropped wherever they stand; a
        // character beyond the first 65,536 (a pair of surrogates) is kept.
        const QString odd = QStringLiteral(u"Add @sal\x01t{1} and @herb{2}") + QChar(0xD800) +
                            QStringLiteral(u", stir.\n\U0001F600 Serve\x02");
        QCOMPARE(into(book, readCooklang(odd, QStringLiteral("Odd"), kContext)).count(), 1);
        QCOMPARE(recipes(book).first().ing, QStringLiteral("1 salt\n2 herb"));
        QCOMPARE(recipes(book).first().prep, QStringLiteral(u"Add salt and herb, stir. \U0001F600 Serve"));
    }

    // What the file check tells: the kind of a digest by the recipes it
    // gives; only a line that starts with ten dashes marks MealMaster; no
    // picture from outside the file's folder, none from a second folder.
    void fileCheckKindsAndPictureFolders()
    {
        QTemporaryDir dir;
        RecipeList source;
        const QByteArray mealMaster = crlf({"MMMMM----- Recipe via Meal-Master (tm) v8.05", "", "      Title: Bread",
                                            "", "      1 c  Flour", "", "  Bake.", "MMMMM"});
        // A MasterCook export line without a readable MasterCook recipe.
        QCOMPARE(
            readImportFile(writeIn(dir, QStringLiteral("a.txt"),
                                   "*  Exported from  MasterCook  *\r\n\r\nA note, no recipe.\r\n\r\n" + mealMaster),
                           source, kContext)
                .kind,
            ImportKind::MealMaster);
        QCOMPARE(readImportFile(writeIn(dir, QStringLiteral("b.txt"),
                                        mxpRecipe("Soup", {row("1", "quart", "stock")}, {"Simmer."}) + mealMaster),
                                source, kContext)
                     .kind,
                 ImportKind::MasterCook);
        QCOMPARE(source.count(), 2);
        const QByteArray dashes = mxpRecipe("Stew", {row("1", "lb", "beef")}, {"Cut in 10 pieces ---------- or more."},
                                            {"----- Serving -----", "Title: Garnish", "", "Parsley."});
        QCOMPARE(readImportFile(writeIn(dir, QStringLiteral("c.txt"), dashes), source, kContext).kind,
                 ImportKind::MasterCook);
        QCOMPARE(importList(source), QStringList{QStringLiteral("Stew")});

        QDir(dir.path()).mkpath(QStringLiteral("in/a"));
        QDir(dir.path()).mkpath(QStringLiteral("in/b"));
        for (const char* name : {"outside.png", "in/a/one.png", "in/b/two.png"})
            bdtest::writeFile(dir.filePath(QLatin1String(name)), bdtest::pngBytes(4, 4));
        const QByteArray mx2 = "<mx2><RcpE name=\"Out\" img=\"../outside.png\"><IngR name=\"z\"/></RcpE>"
                               "<RcpE name=\"One\" img=\"a/one.png\"><IngR name=\"x\"/></RcpE>"
                               "<RcpE name=\"Two\" img=\"b/two.png\"><IngR name=\"y\"/></RcpE></mx2>";
        const ImportFileRead read = readImportFile(writeIn(dir, QStringLiteral("in/x.mx2"), mx2), source, kContext);
        QCOMPARE(read.pictureFolder, QDir(dir.filePath(QStringLiteral("in/a"))).canonicalPath());
        const QList<Recipe> r = recipes(source);
        QVERIFY(r[0].image.isEmpty());
        QCOMPARE(r[1].image, QStringLiteral("one.png"));
        QVERIFY(r[2].image.isEmpty());
    }

    // The limits of a fetch: an error from 400 up, a page as large as the
    // limit comes, Latin-1 pages read as Windows-1252 (their superset).
    void fetchLimits()
    {
        PageServer server;
        server.answers.insert("/bad", {"HTTP/1.1 400 Bad Request", "bad"});
        // A page that comes in two pieces, its size known from the first.
        constexpr int kSize = 2 * 1024 * 1024;
        server.answers.insert("/exact", {"HTTP/1.1 200 OK", QByteArray(kSize, 'a'), false, 200});
        QCOMPARE(fetchUrl(server.url("/bad")).fault, FetchFault::HttpError);
        const FetchedPage exact = fetchUrl(server.url("/exact"), kFetchTimeout, kSize);
        QCOMPARE(exact.fault, FetchFault::None);
        QCOMPARE(exact.body.size(), kSize);
        QCOMPARE(fetchUrl(server.url("/exact"), kFetchTimeout, kSize - 1).fault, FetchFault::TooLarge);
        FetchedPage page;
        page.contentType = "text/html; charset=ISO-8859-1";
        page.body = "caf\xe9 \x96 bar";
        QCOMPARE(pageText(page), QString::fromUtf8("café – bar"));
    }

    void masterCookXml()
    {
        const QByteArray mx2 =
            "<?xml version=\"1.0\" encoding=\"windows-1252\" standalone=\"yes\"?>\r\n"
            "<!DOCTYPE mx2 SYSTEM \"mx2.dtd\">\r\n<mx2 source=\"x\" date=\"y\">\r\n"
            "<Summ><Nam>Cr\xe8me Caramel</Nam></Summ>\r\n"
            "<RcpE name=\"Cr\xe8me Caramel\" author=\"Jo\">\r\n"
            "<RTxt><![CDATA[raw text]]></RTxt><Serv qty=\"6\"/><PrpT elapsed=\"1:15\"/>\r\n"
            "<CatS><CatT>Desserts</CatT><CatT>French</CatT></CatS>\r\n"
            "<IngR name=\"milk\" unit=\"cups\" qty=\"2\"><IPrp>warm</IPrp></IngR>\r\n"
            "<IngR name=\"eggs\" qty=\"4\"></IngR>\r\n"
            "<IngR name=\"cr\xe8me fra\xee"
            "che\" qty=\"2\" unit=\"tbsp\"/><IngR name=\"sea  salt \" unit=\"pinch \" qty=\" 1\"/>\r\n"
            "<DirS><DirT>Heat the milk.</DirT><DirT>Bake \x96 slowly.</DirT></DirS>\r\n"
            "<Yield unit=\"ramekins\" qty=\"6\"/><Note>Chill overnight.</Note><Srce>Mum</Srce>\r\n"
            "</RcpE>\r\n<RcpE name=\"Toast\"><IngR name=\"bread\"/><DirS><DirT>Toast it.</DirT></DirS></RcpE>\r\n"
            "</mx2>\r\n";
        RecipeList book;
        RecipeList read = into(book, readMasterCookXml(mx2, kContext));
        QCOMPARE(read.count(), 2);
        QVERIFY(read.skipped.isEmpty());
        QCOMPARE(categories(book), QStringList({QStringLiteral("Desserts"), kImported}));
        const QList<Recipe> r = recipes(book);
        QCOMPARE(r[0].title, QString::fromUtf8("Crème Caramel"));
        QCOMPARE(r[0].yield, QStringLiteral("6 ramekins"));
        QCOMPARE(r[0].preptime, QStringLiteral("1 h 15 min"));
        QCOMPARE(r[0].ing, QString::fromUtf8("2 cups milk -- warm\n4 eggs\n2 tbsp crème fraîche\n1 pinch  sea  salt"));
        QCOMPARE(r[0].prep, QString::fromUtf8("Heat the milk.\n\nBake – slowly."));
        QCOMPARE(r[0].other, QStringLiteral("Recipe by: Jo\n\nChill overnight.\n\nServings: 6\n\n"
                                            "Categories: Desserts, French\n\nSource: Mum"));
        QCOMPARE(r[1].ing, QStringLiteral("bread"));

        // Cut inside the second recipe: the first comes in, the cut one is listed.
        const QByteArray cut = mx2.left(mx2.indexOf("<DirT>Toast"));
        read = into(book, readMasterCookXml(cut, kContext));
        QCOMPARE(read.count(), 1);
        QCOMPARE(read.skipped, QVector<int>{int(cut.count('\n')) + 1});
        // The same in UTF-16: the declaration's encoding does not stand in the way.
        const QString text = decodeAnyText(mx2).replace(QStringLiteral("windows-1252"), QStringLiteral("UTF-16"));
        QByteArray wide("\xff\xfe");
        for (QChar c : text)
            wide += QByteArray(reinterpret_cast<const char*>(&c), 2);
        QCOMPARE(into(book, readMasterCookXml(wide, kContext)).count(), 2);
        QCOMPARE(recipes(book)[0].title, QString::fromUtf8("Crème Caramel"));
        // A recipe kept only as text.
        read = into(book,
                    readMasterCookXml("<mx2><RcpE name=\"Stew\"><RTxt><![CDATA[Stew\n\n"
                                      "Categories    : Beef                             Winter\n\n"
                                      "  Amount  Measure       Ingredient -- Preparation Method\n"
                                      "--------  ------------  --------------------------------\n" +
                                          row("2", "pounds", "beef") + "\n\nBrown the beef.\n]]></RTxt></RcpE></mx2>",
                                      kContext));
        QCOMPARE(recipes(book).first().ing, QStringLiteral("2 pounds beef"));
        QCOMPARE(recipes(book).first().prep, QStringLiteral("Brown the beef."));
        QCOMPARE(categories(book), QStringList{QStringLiteral("Beef")});
        QCOMPARE(recipes(book).first().other, QStringLiteral("Categories: Beef, Winter"));
        // A bare & is itself; a recipe that is not well-formed is listed
        // and the others still come in.
        read = into(book,
                    readMasterCookXml("<mx2><RcpE name=\"Salt & Pepper\"><IngR name=\"salt &amp; pepper\"/></RcpE>\n"
                                      "<RcpE name=\"Bad\"><IngR name=\"x\"></RcpE>\n"
                                      "<RcpE name=\"Good\"><IngR name=\"y\"/></RcpE></mx2>",
                                      kContext));
        QCOMPARE(importList(book), QStringList({QStringLiteral("Salt & Pepper"), QStringLiteral("Good")}));
        QCOMPARE(recipes(book)[0].ing, QStringLiteral("salt & pepper"));
        QCOMPARE(read.skipped, QVector<int>{2});
    }

    // MX2 as cooks filled it: steps pasted with their line breaks, an inch
    // mark left unescaped in a value, Windows-1252 quotes in a file that
    // says ISO-8859-1, and the fields beyond the usual ones.
    void masterCookXmlAsFilled()
    {
        const QByteArray mx2 =
            "<?xml version=\"1.0\" standalone=\"yes\" encoding=\"ISO-8859-1\"?>\r\n<mx2>\r\n"
            "<RcpE name=\"Relish\" author=\"n/a\">\r\n"
            "<IngR name=\"green tomatoes in 3/4\" dice\" unit=\"quarts\" qty=\"2\"></IngR>\r\n"
            "<IngR name=\"Thick \x91N Chunky\" qty=\"1\"></IngR>\r\n"
            "<DirS><DirT>\r\nPut the tomatoes and water in a saucepan, bring to the boil and simmer for&#013;&#010;"
            "20 minutes.  Allow to cool, then puree the result in a blender or food&#013;&#010;"
            "processor.&#013;&#010;&#013;&#010;1. Salt it.&#013;&#010;2. Jar it.\r\n</DirT></DirS>\r\n"
            "<AltT label=\"Cooking time\" elapsed=\"0:25\"/><AltT label=\"Freeze time\" elapsed=\"2:00\"/>\r\n"
            "<RatS><RatE name=\"Cost\" value=\"5\"/><RatE name=\"Flavor\" value=\"10\"/></RatS>\r\n"
            "<SrvI>Eat it with cheese.&#013;&#010;&#013;&#010;Or on toast.</SrvI>\r\n"
            "</RcpE>\r\n<RcpE name=\"Next\"><IngR name=\"x\"/></RcpE></mx2>\r\n";
        RecipeList book;
        const RecipeList read = into(book, readMasterCookXml(mx2, kContext));
        QCOMPARE(read.count(), 2);
        QVERIFY(read.skipped.isEmpty());
        const Recipe r = recipes(book).first();
        QCOMPARE(r.ing, QString::fromUtf8("2 quarts green tomatoes in 3/4\" dice\n1 Thick ‘N Chunky"));
        QCOMPARE(r.prep, QStringLiteral("Put the tomatoes and water in a saucepan, bring to the boil and simmer for "
                                        "20 minutes. Allow to cool, then puree the result in a blender or food "
                                        "processor.\n\n1. Salt it.\n2. Jar it."));
        QCOMPARE(r.cooktime, QStringLiteral("25 min"));
        QCOMPARE(r.other, QStringLiteral("Recipe by: n/a\n\nFreeze time: 2 h\n\nCost: 5\nFlavor: 10\n\n"
                                         "Eat it with cheese.\n\nOr on toast."));
    }

    void recipeML()
    {
        const QByteArray rml =
            "<?xml version=\"1.0\"?>\n<!DOCTYPE recipeml PUBLIC \"-//x//DTD RecipeML 0.5//EN\" \"recipeml.dtd\">\n"
            "<recipeml version=\"0.5\"><recipe><head><title>Lemon/Lime Bars</title>\n"
            "<categories><cat>Cookies</cat><cat>Citrus</cat></categories><yield><qty>24</qty><unit>bars</unit></"
            "yield>\n"
            "<preptime type=\"Preparation\"><time><qty>20</qty><timeunit>minutes</timeunit></time></preptime>\n"
            "<preptime type=\"Cooking\"><time><qty>35</qty><timeunit>minutes</timeunit></time></preptime></head>\n"
            "<ingredients><ing-div><title>Crust</title>\n"
            "<ing><amt><qty>2</qty><unit>cups</unit></amt><item>flour</item></ing>\n"
            "<ing><amt><qty><range><q1>1</q1><q2>2</q2></range></qty><unit>tsp</unit></amt><item>zest</"
            "item><prep>grated</prep></ing>\n"
            "</ing-div><ing-div><title>Filling</title><ing><amt><qty>4</qty></amt><item>eggs</item></ing></ing-div>\n"
            "<ing><item>Icing sugar</item></ing></ingredients>\n"
            "<directions><step>Press the crust into the pan.</step><step>Pour the filling over it\n and "
            "bake.</step></directions>\n"
            "<description>Tart and sweet.</description></recipe>\n"
            "<recipe><head><title>Plain</title></head><directions>Just eat it.</directions></recipe></recipeml>\n";
        RecipeList book;
        RecipeList read = into(book, readRecipeML(rml, kContext));
        QCOMPARE(read.count(), 2);
        const QList<Recipe> r = recipes(book);
        QCOMPARE(categories(book), QStringList({QStringLiteral("Cookies"), kImported}));
        QCOMPARE(r[0].title, QStringLiteral("Lemon-Lime Bars"));
        QCOMPARE(r[0].yield, QStringLiteral("24 bars"));
        QCOMPARE(r[0].preptime, QStringLiteral("20 minutes"));
        QCOMPARE(r[0].cooktime, QStringLiteral("35 minutes"));
        QCOMPARE(r[0].ing, QStringLiteral("Crust\n2 cups flour\n1-2 tsp zest, grated\nFilling\n4 eggs\nIcing sugar"));
        QCOMPARE(r[0].prep, QStringLiteral("Press the crust into the pan.\n\nPour the filling over it and bake."));
        QCOMPARE(r[0].other, QStringLiteral("Tart and sweet.\n\nCategories: Cookies, Citrus"));
        QCOMPARE(r[1].prep, QStringLiteral("Just eat it."));

        // Windows-1252 bytes in a file that says nothing of its encoding.
        QCOMPARE(
            into(book, readRecipeML("<recipeml><recipe><head><title>Cr\xe8me</title></head><directions>Go.</directions>"
                                    "</recipe></recipeml>",
                                    kContext))
                .count(),
            1);
        QCOMPARE(recipes(book).first().title, QString::fromUtf8("Crème"));

        const QByteArray cut = rml.left(rml.indexOf("<title>Plain"));
        read = into(book, readRecipeML(cut, kContext));
        QCOMPARE(read.count(), 1);
        QCOMPARE(read.skipped, QVector<int>{int(cut.count('\n')) + 1});

        // Recipes are parsed apart, side by side: what merely looks like one
        // (in a comment, CDATA or an instruction, or an element of another
        // name) is none, a '>' in a value ends no tag, and a recipe inside
        // another or inside other elements is one all the same.
        auto one = [](const char* title, const char* extra = "") {
            return QByteArray("<recipe") + extra + "><head><title>" + title +
                   "</title></head><directions>Go.</directions></recipe>";
        };
        const QByteArray tricky = "<recipeml><!-- " + one("Comment") + " -->" + one("A", " note=\"a>b\"") +
                                  "<![CDATA[ </recipe> ]]><?pi " + one("Pi") + "?>\n" + one("B") + "<recipes>" +
                                  one("C") + "</recipes><RECIPE/><menu>" +
                                  one("D").replace("</recipe>", one("E") + "</recipe>") + "</menu>" + one("F") +
                                  "</recipeml>";
        read = into(book, readRecipeML(tricky, kContext));
        QCOMPARE(read.skipped, QVector<int>{});
        QCOMPARE(importList(book), QStringList({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                                QStringLiteral("D"), QStringLiteral("E"), QStringLiteral("F")}));
        // The same without the CDATA section, whose end tag alone would
        // have the document parsed whole.
        into(book, readRecipeML("<recipeml><!-- " + one("Comment") + " -->" + one("A") + "<?pi " + one("Pi") + "?>" +
                                    one("B") + "</recipeml>",
                                kContext));
        QCOMPARE(importList(book), QStringList({QStringLiteral("A"), QStringLiteral("B")}));
        // One recipe that is no XML: the others all the same, it by its line.
        const QByteArray broken = "<recipeml>\n" + one("G") + "\n" + one("H").replace("</head>", "<x></head>") + "\n" +
                                  one("I") + "\n</recipeml>";
        read = into(book, readRecipeML(broken, kContext));
        QCOMPARE(importList(book), QStringList({QStringLiteral("G"), QStringLiteral("I")}));
        QCOMPARE(read.skipped, QVector<int>{3});
    }

    void schemaOrgPages()
    {
        RecipeList book;
        // The same recipe in a second block is read once.
        const QByteArray twice = QByteArray(kPage).replace(
            "</head>", kPage.mid(kPage.indexOf("<script type=\"application/ld+json\">\n")));
        RecipeList read = into(
            book, readSchemaOrg(QString::fromUtf8(twice), kContext, QStringLiteral("https://pies.test/cherry")));
        QCOMPARE(read.count(), 1);
        QVERIFY(read.skipped.isEmpty());
        QCOMPARE(categories(book), QStringList{QStringLiteral("Dessert")});
        Recipe r = recipes(book).first();
        QCOMPARE(r.title, QStringLiteral("Cherry Pie & Cream"));
        QCOMPARE(r.yield, QStringLiteral("8 slices"));
        QCOMPARE(r.preptime, QStringLiteral("1 h 15 min"));
        QCOMPARE(r.cooktime, QStringLiteral("45 min"));
        QCOMPARE(r.ing, QString::fromUtf8("2 cups cherries\n1 ½ cups flour\n1 pinch salt…"));
        QCOMPARE(r.prep, QStringLiteral("Crust\n\nMix the flour.\n\nRoll it thin.\n\nFilling\n\nAdd the cherries."));
        QCOMPARE(r.other, QString::fromUtf8("A summer pie. Best cold.\nReally.\n\nRecipe by: Ana López\n"
                                            "Categories: Dessert, Baking\nCuisine: American\nKeywords: pie, cherries\n"
                                            "Total time: 2 h\nRating: 4.5/5 (12)\n"
                                            "Nutrition: calories: 320 kcal, saturated fat: 6 g\n"
                                            "Source: https://pies.test/cherry"));
        QCOMPARE(r.image, QStringLiteral("pics/cherry.png"));

        // JSON alone: a list of recipes, instructions as one text, a yield
        // number; one without ingredients or instructions is listed, as is
        // a block that is no JSON.
        const QString json = QStringLiteral(
            "[{\"@type\":\"Recipe\",\"name\":\"Tea\",\"recipeYield\":2,\"recipeIngredient\":[\"1 tea bag\"],"
            "\"recipeInstructions\":\"Boil water.\\nSteep.\",\"url\":\"https://tea.test/\"},\n"
            "{\"@type\":\"http://schema.org/Recipe\",\"name\":\"Air\"}]");
        read = into(book, readSchemaOrg(json, kContext));
        QCOMPARE(read.count(), 1);
        QCOMPARE(read.skipped, QVector<int>{1});
        r = recipes(book).first();
        QCOMPARE(r.yield, QStringLiteral("2"));
        QCOMPARE(r.prep, QStringLiteral("Boil water.\n\nSteep."));
        QCOMPARE(r.other, QStringLiteral("Source: https://tea.test/"));
        // Microdata: properties in attributes and texts (their names in any
        // letter case, as HTML allows), a nested author read as one text,
        // instructions as a list.
        read = into(
            book, readSchemaOrg(
                      u"<html><body><p itemprop=\"name\">Not this</p>\n"
                      "<div itemscope itemtype=\"http://schema.org/Recipe\"><h1 itemprop=\"name\">Scones &amp; Jam</h1>"
                      "<span itemprop=\"author\" itemscope itemtype=\"http://schema.org/Person\"><span "
                      "itemprop=\"name\">Bea</span></span>"
                      "<img itemprop=\"image\" src=\"scones.jpg\"><META ITEMPROP=\"prepTime\" Content=\"PT20M\">"
                      "<time itemprop=\"cookTime\" datetime=\"PT12M\">12 minutes</time><span "
                      "itemProp=\"recipeYield\">8</span>"
                      "<ul><li itemprop=\"recipeIngredient\">225 g flour</li><li itemprop=\"recipeIngredient\">50 g "
                      "<b>butter</b></li></ul>"
                      "<ol itemprop=\"recipeInstructions\"><li>Rub in.</li><li>Bake.</li></ol></div></body></html>",
                      kContext));
        QCOMPARE(read.count(), 1);
        r = recipes(book).first();
        QCOMPARE(r.title, QStringLiteral("Scones & Jam"));
        QCOMPARE(r.ing, QStringLiteral("225 g flour\n50 g butter"));
        QCOMPARE(r.prep, QStringLiteral("Rub in.\n\nBake."));
        QCOMPARE(r.yield, QStringLiteral("8"));
        QCOMPARE(r.preptime, QStringLiteral("20 min"));
        QCOMPARE(r.cooktime, QStringLiteral("12 min"));
        QCOMPARE(r.other, QStringLiteral("Recipe by: Bea"));
        QCOMPARE(r.image, QStringLiteral("scones.jpg"));

        read = into(book, readSchemaOrg(u"<html>\n<script type=\"application/ld+json\">{\"@type\": Recipe}</script>",
                                        kContext));
        QCOMPARE(read.count(), 0);
        QCOMPARE(read.skipped, QVector<int>{2});
    }

    void cooklang()
    {
        const QString text = QStringLiteral(
            "---\ntitle: Pancakes\ntags: [breakfast, quick]\nservings: 4\ntime:\n  prep: 10 minutes\n---\n"
            "-- a comment\n"
            "Crack the @eggs{3} into a #blender, then add the @plain flour{125%g}, @milk{250%ml} and\n"
            "@sea salt{1%pinch}(fine) [- not this -]and blitz.\n\n"
            "= Cooking\n\n"
            "Pour into a #non-stick frying pan{} and cook for ~{3%minutes}. Add @salt to taste, email me@home.test\n"
            "Spread with @./sauces/Berry Jam{2%tbsp}.\n\n"
            // An ingredient named again: listed once, unless its amount differs.
            "Dust with @salt and @milk{250%ml}, then @milk{1%tbsp}.\n"
            "> Serve warm.\n");
        RecipeList book;
        QCOMPARE(into(book, readCooklang(text, QStringLiteral("file"), kContext)).count(), 1);
        QCOMPARE(categories(book), QStringList{QStringLiteral("breakfast")});
        Recipe r = recipes(book).first();
        QCOMPARE(r.title, QStringLiteral("Pancakes"));
        QCOMPARE(r.yield, QStringLiteral("4"));
        QCOMPARE(r.preptime, QStringLiteral("10 minutes"));
        QCOMPARE(r.ing, QStringLiteral(
                            "3 eggs\n125 g plain flour\n250 ml milk\n1 pinch sea salt, fine\nsalt\n2 tbsp Berry Jam\n"
                            "1 tbsp milk"));
        QCOMPARE(r.prep,
                 QStringLiteral("Crack the eggs into a blender, then add the plain flour, milk and sea salt and blitz."
                                "\n\nCooking\n\nPour into a non-stick frying pan and cook for 3 minutes. "
                                "Add salt to taste, email me@home.test Spread with Berry Jam.\n\n"
                                "Dust with salt and milk, then milk."));
        QCOMPARE(r.other, QStringLiteral("Serve warm.\n\nKeywords: breakfast, quick"));
        // The same text with Windows or old Mac line ends, and with its
        // lines shifted against the eight-character scan blocks.
        for (const QString& shift : {QString(), QStringLiteral(" "), QStringLiteral("   ")}) {
            for (const char* end : {"\n", "\r\n", "\r"}) {
                QString other = text;
                other.replace(QLatin1Char('\n'), QLatin1String(end) + shift);
                QCOMPARE(into(book, readCooklang(other, QStringLiteral("file"), kContext)).count(), 1);
                const Recipe same = recipes(book).first();
                QCOMPARE(same.ing, r.ing);
                QCOMPARE(same.prep, r.prep);
                QCOMPARE(same.other, r.other);
            }
        }

        // Metadata lines; the title from the file name.
        QCOMPARE(into(book, readCooklang(u">> servings: 2\n>> source: https://x.test\nToast the @bread{2%slices}.\n",
                                         QStringLiteral("Toast"), kContext))
                     .count(),
                 1);
        r = recipes(book).first();
        QCOMPARE(r.title, QStringLiteral("Toast"));
        QCOMPARE(r.yield, QStringLiteral("2"));
        QCOMPARE(r.other, QStringLiteral("Source: https://x.test"));
        QCOMPARE(categories(book), QStringList{kImported});
        QCOMPARE(into(book, readCooklang(u"-- only a comment", QStringLiteral("x"), kContext)).count(), 0);
    }

    // What every reader hands over: the language and the category it is
    // given, whatever the program's own language; titles and categories
    // cleaned the same way by each.
    void readersTakeTheirContext()
    {
        const ReadContext spanish{QStringLiteral("Sin categoría"), 300};
        const RecipeList cook = readCooklang(u">> source: https://x.test\n>> tags: a/b\nToast the @bread.\n",
                                             QStringLiteral("Toast: quick"), spanish);
        QCOMPARE(cook.count(), 1);
        QCOMPARE(cook.recipes[0].title, QStringLiteral("Toast - quick"));
        QCOMPARE(cook.recipes[0].category, QStringLiteral("a-b"));
        QCOMPARE(cook.recipes[0].other, fetchText(Str::NoteKeywords, 300).arg(QStringLiteral("a/b")) +
                                            QLatin1Char('\n') +
                                            fetchText(Str::NoteSource, 300).arg(QStringLiteral("https://x.test")));
        QVERIFY(!cook.picturesNamed);

        const RecipeList json = readSchemaOrgJson(
            R"([{"@type":"Recipe","recipeIngredient":["salt"],"image":"a.png"},)"
            R"({"@type":"Recipe","name":"B","author":{"@id":"#me"},"recipeIngredient":["x"]},)"
            R"({"@id":"#me","name":"Ana"}])",
            spanish);
        QCOMPARE(json.count(), 2);
        QCOMPARE(json.recipes[0].title, fetchText(Str::UntitledRecipe, 300));
        QCOMPARE(json.recipes[0].category, spanish.uncategorised);
        QVERIFY(json.picturesNamed);
        // An object referred to by its id, in the same block.
        QCOMPARE(json.recipes[1].other, fetchText(Str::NoteBy, 300).arg(QStringLiteral("Ana")));

        const RecipeList mm = readMealMaster(
            QString::fromLatin1("MMMMM----- Recipe via Meal-Master (tm) v8.05\nTitle: Leek\n\n"
                                "      2    Leeks\nMMMMM\n"),
            spanish);
        QCOMPARE(mm.count(), 1);
        QCOMPARE(mm.recipes[0].category, spanish.uncategorised);
        QCOMPARE(mm.recipes[0].ing, QStringLiteral("2 Leeks"));
    }

    // 50,000 ingredient marks: each different line listed once, where it
    // first appears, however far back (names one the start of another,
    // "item 1" and "item 10", kept apart; same name, other amount, kept).
    void cooklangManyIngredients()
    {
        constexpr int kSteps = 12500;
        QString text;
        for (int i = 0; i < kSteps; ++i)
            text += QStringLiteral("Add @item %1{}, @salt, @herb %2{}(chopped) and @milk{%3%cup}.\n%4")
                        .arg(i)
                        .arg(i % 100)
                        .arg(1 + i % 2)
                        .arg(i % 4 == 3 ? QStringLiteral("\n") : QString());
        text += QStringLiteral("\nServe with @item 0{} and @item %1{}.\n").arg(kSteps - 1);
        RecipeList book;
        QCOMPARE(into(book, readCooklang(text, QStringLiteral("file"), kContext)).count(), 1);
        const Recipe r = recipes(book).first();
        const QStringList ing = r.ing.split(QLatin1Char('\n'));
        QCOMPARE(ing.size(), kSteps + 1 + 100 + 2); // items, salt, herbs, two amounts of milk
        QCOMPARE(
            ing.mid(0, 9),
            QStringList({QStringLiteral("item 0"), QStringLiteral("salt"), QStringLiteral("herb 0, chopped"),
                         QStringLiteral("1 cup milk"), QStringLiteral("item 1"), QStringLiteral("herb 1, chopped"),
                         QStringLiteral("2 cup milk"), QStringLiteral("item 2"), QStringLiteral("herb 2, chopped")}));
        QCOMPARE(ing.mid(201, 3), QStringList({QStringLiteral("item 99"), QStringLiteral("herb 99, chopped"),
                                               QStringLiteral("item 100")}));
        QCOMPARE(ing.last(), QStringLiteral("item %1").arg(kSteps - 1));
        QVERIFY(r.prep.startsWith(QStringLiteral("Add item 0, salt, herb 0 and milk. Add item 1, salt,")));
        QVERIFY(r.prep.endsWith(QStringLiteral("\n\nServe with item 0 and item %1.").arg(kSteps - 1)));
    }

    // A step too long to read at once is read in parts side by side, each
    // from a mark's sign on: it reads as its lines do each as a step of its
    // own, also where signs stand inside other marks' amounts and notes
    // (all through it, or only after the parts read first), and where
    // marks that say nothing leave two spaces in a row (in some lines, or
    // in all, so also where one part ends and the next starts).
    void cooklangLongStep()
    {
        for (const int signsInsideFrom : {6000, 0, 4000, -7, -1}) {
            QStringList lines;
            for (int i = 0; i < 6000; ++i)
                lines << (i >= signsInsideFrom && signsInsideFrom >= 0 && i % 3 == 0
                              ? QStringLiteral("Mix @x%1{1 @y 2 #z ~t}(in a ~bowl) well.").arg(i)
                          : signsInsideFrom < 0 && i % -signsInsideFrom == 0
                              ? QStringLiteral("Stir ~{} well ~{} and @item %1{}.").arg(i)
                              : QStringLiteral("Add @item %1{%2%g} and stir #pan{} for ~{%3%min}.")
                                    .arg(i % 500)
                                    .arg(i % 7)
                                    .arg(i % 5 + 1));
            RecipeList whole, apart;
            QCOMPARE(into(whole, readCooklang(lines.join(QLatin1Char('\n')), QStringLiteral("w"), kContext)).count(),
                     1);
            QCOMPARE(
                into(apart, readCooklang(lines.join(QStringLiteral("\n\n")), QStringLiteral("a"), kContext)).count(),
                1);
            const Recipe w = recipes(whole).first(), a = recipes(apart).first();
            QVERIFY(w.ing.count(QLatin1Char('\n')) >= 2000);
            QCOMPARE(w.ing, a.ing);
            QCOMPARE(w.prep, QString(a.prep).replace(QStringLiteral("\n\n"), QStringLiteral(" ")));
        }
        // Marks that say nothing only where the step's parts start (as the
        // step is cut into four): their spaces stand two in a row only
        // where one part ends and the next starts.
        const QString words = QStringLiteral("stir well ").repeated(6554);
        QString step = words;
        for (int k = 3; k >= 1; --k)
            step.insert((words.size() * k / 4 + 20) / 10 * 10 + 10, QStringLiteral("~{} "));
        RecipeList quiet;
        QCOMPARE(into(quiet, readCooklang(step, QStringLiteral("q"), kContext)).count(), 1);
        QCOMPARE(recipes(quiet).first().prep, words.trimmed());
    }

    // The file check tells each format by its content, whatever the name.
    void fileCheck()
    {
        QTemporaryDir dir;
        const QByteArray mxp = mxpRecipe("Pie", {row("1", "", "apple")}, {"Bake."});
        const QByteArray mm = "MMMMM----- Recipe via Meal-Master (tm) v8.05\nTitle: Leek\n\n      2    Leeks\nMMMMM\n";
        struct Case {
            QString name;
            QByteArray bytes;
            ImportKind kind;
            int recipes;
        };
        const QList<Case> cases{
            {QStringLiteral("a.txt"), mxp, ImportKind::MasterCook, 1},
            {QStringLiteral("b.txt"), mxp + "\n" + mm, ImportKind::MasterCook, 2},
            {QStringLiteral("c.mmf"), mm, ImportKind::MealMaster, 1},
            // Words of pages in a text that is no page.
            {QStringLiteral("c2.txt"), QByteArray(mm).replace("Leeks", "Leeks (see schema.org/Recipe, ld+json)"),
             ImportKind::MealMaster, 1},
            {QStringLiteral("d.xml"), "<?xml version=\"1.0\"?><mx2><RcpE name=\"A\"><IngR name=\"x\"/></RcpE></mx2>",
             ImportKind::MasterCookXml, 1},
            {QStringLiteral("e.xml"),
             "<recipeml><recipe><head><title>B</title></head><directions>Go.</directions></recipe></recipeml>",
             ImportKind::RecipeML, 1},
            {QStringLiteral("f.htm"), kPage, ImportKind::WebPage, 1},
            {QStringLiteral("g.json"),
             "\xef\xbb\xbf {\"@type\":\"Recipe\",\"name\":\"C\",\"recipeIngredient\":\"salt\"}", ImportKind::WebPage,
             1},
            {QStringLiteral("Soup.cook"), "Boil @water{1%l}.", ImportKind::Cooklang, 1},
            {QStringLiteral("h.txt"), ">> title: D\nAdd @salt{}.", ImportKind::Cooklang, 1},
            {QStringLiteral("i.txt"), "", ImportKind::None, 0},
            {QStringLiteral("j.bin"), QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe\0<", 20), ImportKind::None, 0},
            {QStringLiteral("k.html"), "<html><body>No recipe</body></html>", ImportKind::None, 0},
            {QStringLiteral("l.xml"), "<mx2><RcpE name=\"cut", ImportKind::None, 0},
        };
        for (const Case& c : cases) {
            RecipeList source;
            const ImportFileRead read = readImportFile(writeIn(dir, c.name, c.bytes), source, kContext);
            QVERIFY2(read.kind == c.kind, qPrintable(c.name));
            QCOMPARE(importList(source).size(), c.recipes);
        }
        RecipeList source;
        QCOMPARE(loadImportFile(dir.filePath(QStringLiteral("Soup.cook")), source, kContext), ImportKind::Cooklang);
        QCOMPARE(importList(source), QStringList{QStringLiteral("Soup")});
        // The cut MX2 file names the line of the recipe it could not read.
        QVector<int> unreadable;
        QCOMPARE(loadImportFile(dir.filePath(QStringLiteral("l.xml")), source, kContext, &unreadable),
                 ImportKind::None);
        QCOMPARE(unreadable, QVector<int>{1});
        // A large file of random bytes is refused in reasonable time.
        QByteArray junk(20 * 1024 * 1024, '\0');
        QRandomGenerator random(7);
        random.fillRange(reinterpret_cast<quint32*>(junk.data()), junk.size() / 4);
        QCOMPARE(readImportFile(writeIn(dir, QStringLiteral("junk.txt"), junk), source, kContext).kind,
                 ImportKind::None);
#ifdef Q_OS_UNIX
        // A pipe nobody writes to, or a device, is no file: refused at once,
        // not waited on or read without end.
        const QString pipe = dir.filePath(QStringLiteral("pipe.txt"));
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        for (const QString& path : {pipe, QStringLiteral("/dev/zero")})
            QCOMPARE(readImportFile(path, source, kContext).kind, ImportKind::None);
#endif
        // Marks that never close, in each format: read in one pass each
        // (the readers' benchmark times such files).
        const int n = 400000;
        readImportFile(writeIn(dir, QStringLiteral("open.cook"), "Add " + QByteArray("@a{[-(").repeated(n)), source,
                       kContext);
        readImportFile(writeIn(dir, QStringLiteral("open.html"),
                               "<script type=\"application/ld+json\">" + QByteArray("<a &x <script ").repeated(n)),
                       source, kContext);
        readImportFile(writeIn(dir, QStringLiteral("open.mx2"), "<mx2>" + QByteArray("<RcpE \n").repeated(n)), source,
                       kContext);
        readImportFile(writeIn(dir, QStringLiteral("open.html"),
                               "<div itemscope itemtype=\"schema.org/Recipe\">" +
                                   QByteArray("<p itemprop=\"recipeIngredient\">x").repeated(n)),
                       source, kContext);
    }

    // Files of many recipes are read side by side and a large JSON list in
    // pieces: the book gets them in file order all the same, references
    // across pieces are followed, and a recipe left out is named by its line.
    void manyRecipesInOrder()
    {
        QTemporaryDir dir;
        const int n = 300;
        QStringList titles;
        QByteArray mxp, mx2 = "<mx2>", rml = "<recipeml>",
                        json = "[{\"@type\":\"Person\",\"@id\":\"#ana\",\"name\":\"Ana\"}";
        // Long enough descriptions make the list several pieces; the commas
        // and brackets in them are no place to cut it.
        const QByteArray words = QByteArray("Stir well. Stir}, {fold], [in. ").repeated(120);
        for (int i = 0; i < n; ++i) {
            const QByteArray t = "Dish " + QByteArray::number(i);
            titles << QString::fromLatin1(t);
            // Recipe 150 has neither ingredients nor directions: the text
            // readers keep it when it has MasterCook's empty table.
            const bool empty = i == 150;
            mxp += empty ? mxpRecipe(t, {}, {}) : mxpRecipe(t, {row("1", "cup", "rice")}, {"Cook."});
            mx2 += "<RcpE name=\"" + t + "\">" + (empty ? "" : "<IngR name=\"rice\"/>") + "</RcpE>";
            rml += "<recipe><head><title>" + t + "</title></head>" + (empty ? "" : "<directions>Go.</directions>") +
                   "</recipe>";
            // Every seventh has escapes of every kind in an ingredient.
            const QByteArray ingredients =
                i % 7 ? "[\"rice\"]" : "[\"rice\",\"caf\\u00e9 \\\"long\\\" \\\\ grain\\/x\\ty\\ud83c\\udf70\\u0001\"]";
            json += ",{\"@type\":\"Recipe\",\"name\":\"" + t + "\",\"description\":\"" + words + "\"" +
                    (empty ? "" : ",\"recipeIngredient\":" + ingredients) +
                    (i == n - 1 ? ",\"author\":{\"@id\":\"#ana\"}" : "") + "}";
        }
        // The XML readers and MasterCook's text keep a recipe of a title
        // alone; JSON leaves it out.
        const QStringList allTitles = titles;
        titles.removeAt(150);
        QVERIFY(json.size() > 512 * 1024);
        const QList<QPair<QString, QByteArray>> files{
            {QStringLiteral("a.mxp"), mxp},
            {QStringLiteral("b.mx2"), mx2 + "</mx2>"},
            {QStringLiteral("c.rml"), rml + "</recipeml>"},
            {QStringLiteral("d.json"), json + "]"},
            // A raw line break in a string: cleaned, then read in pieces.
            {QStringLiteral("e.json"), json.replace("Stir well. Stir", "Stir\nwell. Stir") + "]"}};
        for (const auto& [name, bytes] : files) {
            RecipeList source;
            const ImportFileRead read = readImportFile(writeIn(dir, name, bytes), source, kContext);
            QVERIFY2(read.kind != ImportKind::None, qPrintable(name));
            const bool xml = !name.endsWith(QLatin1String(".json"));
            QCOMPARE(importList(source), xml ? allTitles : titles);
            QCOMPARE(read.unreadable.size(), xml ? 0 : 1);
            if (name.endsWith(QLatin1String(".json"))) {
                QVERIFY(recipes(source).last().other.endsWith(QLatin1String("Recipe by: Ana")));
                // (the control character is no character a book can hold)
                QCOMPARE(recipes(source).at(7).ing,
                         QString::fromUtf8("rice\ncaf\u00e9 \"long\" \\ grain/x y\U0001F370"));
            }
        }

        // A broken entry costs its piece of a large list, not the others;
        // the block is named as unreadable.
        {
            RecipeList source;
            QByteArray broken = json;
            broken.replace("\"name\":\"Dish 20\"", "\"name\":\"Dish 20\" \"x\"");
            const ImportFileRead read = readImportFile(writeIn(dir, QStringLiteral("f.json"), broken + "]"), source,
                                                       kContext);
            // The block, and the recipe without ingredients in another piece.
            QCOMPARE(read.unreadable, (QVector<int>{1, 1}));
            const QStringList got = importList(source);
            QVERIFY(!got.contains(QStringLiteral("Dish 20")) && got.contains(QStringLiteral("Dish 299")));
            QVERIFY(got.size() > 200);
            QStringList kept = titles;
            kept.removeIf([&got](const QString& t) { return !got.contains(t); });
            QCOMPARE(got, kept);
        }

        // Several files: read side by side into one source, in their order,
        // each counted; a picture of a Cooklang file's name is found.
        QStringList paths;
        for (int i = 0; i < 40; ++i)
            paths << writeIn(dir, QStringLiteral("r%1.cook").arg(i), "Boil @water{" + QByteArray::number(i) + "%l}.");
        paths << writeIn(dir, QStringLiteral("z.mxp"),
                         mxpRecipe("Pie", {row("1", "", "apple")}, {"Bake."}) +
                             mxpRecipe("Tart", {row("1", "", "pear")}, {"Bake."}));
        writeIn(dir, QStringLiteral("r7.png"), "png");
        // A camera's capital ending names a picture; a folder named like
        // one is none, nor is a link (pictures are never read through one).
        writeIn(dir, QStringLiteral("r9.JPG"), "jpeg");
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("r7.png")), dir.filePath(QStringLiteral("r10.png"))));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("r8.png")));
        RecipeList source;
        const std::vector<ImportFileRead> reads = readImportFiles(paths, source, kContext);
        QCOMPARE(int(reads.size()), 41);
        QStringList expected;
        for (int i = 0; i < 40; ++i) {
            expected << QStringLiteral("r%1").arg(i);
            QCOMPARE(reads[size_t(i)].recipes, 1);
        }
        expected << QStringLiteral("Pie") << QStringLiteral("Tart");
        QCOMPARE(reads[40].recipes, 2);
        QCOMPARE(importList(source), expected);
        QCOMPARE(recipes(source)[7].ing, QStringLiteral("7 l water"));
        QCOMPARE(recipes(source)[7].image, QStringLiteral("r7.png"));
        QCOMPARE(recipes(source)[8].image, QString());
        QCOMPARE(recipes(source)[9].image, QStringLiteral("r9.JPG"));
        QCOMPARE(recipes(source)[10].image, QString());
        QCOMPARE(reads[7].pictureFolder, QFileInfo(dir.path()).canonicalFilePath());

        // Small files are read in one go, larger ones whole all the same; a
        // folder that holds a pipe has it refused at once, not waited on.
        QByteArray longStep = "Stir @flour{1%kg}";
        while (longStep.size() < 200 * 1024)
            longStep += " and stir";
        const QStringList two{writeIn(dir, QStringLiteral("long.cook"), longStep + " until done."),
                              writeIn(dir, QStringLiteral("empty.cook"), "")};
        const std::vector<ImportFileRead> longReads = readImportFiles(two, source, kContext);
        QCOMPARE(longReads[0].recipes, 1);
        QCOMPARE(longReads[1].kind, ImportKind::None);
        QCOMPARE(recipes(source).first().ing, QStringLiteral("1 kg flour"));
        QCOMPARE(recipes(source).first().prep,
                 QString::fromLatin1(longStep).replace(QStringLiteral("@flour{1%kg}"), QStringLiteral("flour")) +
                     QStringLiteral(" until done."));
#ifdef Q_OS_UNIX
        QTemporaryDir piped;
        const QString pipe = piped.filePath(QStringLiteral("pipe.cook"));
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        const std::vector<ImportFileRead> pipeReads = readImportFiles(
            {writeIn(piped, QStringLiteral("a.cook"), "Boil @water{1%l}."), pipe}, source, kContext);
        QCOMPARE(pipeReads[0].recipes, 1);
        QCOMPARE(pipeReads[1].kind, ImportKind::None);
#endif
    }

    // Pictures beside the file come along; the same file twice adds nothing.
    void picturesAndRecipesInTheBook()
    {
        QTemporaryDir dir;
        QDir(dir.path()).mkpath(QStringLiteral("pics"));
        QFile(dir.filePath(QStringLiteral("pics/cherry.png"))).open(QIODevice::WriteOnly);
        QFile page(dir.filePath(QStringLiteral("pie.html")));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write(kPage);
        page.close();
        RecipeList source;
        const ImportFileRead read = readImportFile(page.fileName(), source, kContext);
        QCOMPARE(read.kind, ImportKind::WebPage);
        QCOMPARE(read.pictureFolder, dir.filePath(QStringLiteral("pics")));
        QCOMPARE(recipes(source).first().image, QStringLiteral("cherry.png"));

        QTemporaryDir bookDir;
        RecipeBook book;
        QVERIFY(book.loadBuffer(kEmptyBook));
        ImportJob job;
        job.selected = {0};
        job.pictures = true;
        job.pictureFolder = read.pictureFolder;
        job.imagesFolder = bookDir.filePath(QStringLiteral("images"));
        QVERIFY(entriesInBook(book, source).isEmpty());
        QCOMPARE(importRecipes(book, source, job).imported, 1);
        const QString picture = recipes(book).first().image;
        QVERIFY(picture.endsWith(QStringLiteral("Cherry Pie & Cream.png")));
        QVERIFY(QFileInfo::exists(job.imagesFolder + QLatin1Char('/') + picture));

        // A page saved with its files: the picture's address names the
        // file in the folder beside it.
        QDir(dir.path()).mkpath(QStringLiteral("saved_files"));
        QFile(dir.filePath(QStringLiteral("saved_files/cherry-1200.png"))).open(QIODevice::WriteOnly);
        QFile saved(dir.filePath(QStringLiteral("saved.html")));
        QVERIFY(saved.open(QIODevice::WriteOnly));
        saved.write(QByteArray(kPage).replace("pics/cherry.png", "https://cdn.test/img/cherry-1200.png?w=1"));
        saved.close();
        QCOMPARE(readImportFile(saved.fileName(), source, kContext).pictureFolder,
                 dir.filePath(QStringLiteral("saved_files")));
        QCOMPARE(recipes(source).first().image, QStringLiteral("cherry-1200.png"));

        // A Cooklang recipe's picture has the file's name.
        QFile(dir.filePath(QStringLiteral("Soup.png"))).open(QIODevice::WriteOnly);
        QFile cook(dir.filePath(QStringLiteral("Soup.cook")));
        QVERIFY(cook.open(QIODevice::WriteOnly));
        cook.write("Boil @water{1%l}.");
        cook.close();
        QCOMPARE(readImportFile(cook.fileName(), source, kContext).pictureFolder, QDir(dir.path()).canonicalPath());
        QCOMPARE(recipes(source).first().image, QStringLiteral("Soup.png"));

        // Read again: the entry is in the book; a changed ingredient is not.
        RecipeList again;
        readImportFile(page.fileName(), again, kContext);
        QCOMPARE(entriesInBook(book, again), QSet<int>{0});
        again.recipes.front().ing = QStringLiteral("3 cups cherries");
        QVERIFY(entriesInBook(book, again).isEmpty());
    }

    void webPages()
    {
        PageServer server;
        server.answers.insert("/pie", {"HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8", kPage});
        server.answers.insert("/moved", {"HTTP/1.1 301 Moved\r\nLocation: /pie", ""});
        server.answers.insert("/pics/cherry.png",
                              {"HTTP/1.1 200 OK\r\nContent-Type: image/png", "\x89PNG\r\n\x1a\npicture"});
        server.answers.insert("/plain", {"HTTP/1.1 200 OK\r\nContent-Type: text/html", "<html>Nothing</html>"});
        server.answers.insert("/broken", {"HTTP/1.1 500 Oops", "oops"});
        server.answers.insert("/big", {"HTTP/1.1 200 OK", QByteArray(5000, 'a')});
        server.answers.insert("/slow", {"", "", true});

        // Redirected to the page; its picture downloaded beside it.
        FetchedPage page = fetchUrl(server.url("/moved"));
        QCOMPARE(page.fault, FetchFault::None);
        QCOMPARE(page.url, server.url("/pie"));
        QTemporaryDir pictures;
        RecipeList source;
        const ImportFileRead read = readWebImport(page, source, kContext, pictures.path());
        QCOMPARE(read.kind, ImportKind::WebPage);
        QCOMPARE(read.pictureFolder, pictures.path());
        const Recipe r = recipes(source).first();
        QCOMPARE(r.image, QStringLiteral("picture1.png"));
        QVERIFY(r.other.endsWith(QStringLiteral("Source: ") + server.url("/pie").toString()));
        QFile picture(pictures.filePath(r.image));
        QVERIFY(picture.open(QIODevice::ReadOnly));
        QCOMPARE(picture.readAll(), QByteArray("\x89PNG\r\n\x1a\npicture"));

        QCOMPARE(readWebImport(fetchUrl(server.url("/plain")), source, kContext).kind, ImportKind::None);
        page = fetchUrl(server.url("/broken"));
        QCOMPARE(page.fault, FetchFault::HttpError);
        QCOMPARE(fetchFaultText(page), QStringLiteral("The web site answered with an error (500)."));
        QCOMPARE(fetchUrl(server.url("/missing")).status, 404);
        QCOMPARE(fetchUrl(server.url("/big"), kFetchTimeout, 1000).fault, FetchFault::TooLarge);
        QCOMPARE(fetchUrl(server.url("/slow"), 300).fault, FetchFault::Timeout);

        // Nobody listening, and addresses that are none.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const QUrl nobody(QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort()));
        closed.close();
        QCOMPARE(fetchUrl(nobody).fault, FetchFault::NoConnection);
        QCOMPARE(fetchUrl(QUrl(QStringLiteral("file:///etc/passwd"))).fault, FetchFault::NotAddress);
        QCOMPARE(webAddress(QStringLiteral(" pies.test/cherry ")), QUrl(QStringLiteral("https://pies.test/cherry")));
        QVERIFY(!webAddress(QStringLiteral("ftp://pies.test/")).isValid());
        QVERIFY(!webAddress(QStringLiteral("two words")).isValid());
    }

    // A page's pictures are fetched side by side within one time limit for
    // all of them: those that never answer are left out, at the cost of the
    // limit once rather than once each; a cancelled fetch keeps what came
    // and drops the connections still waiting.
    void webPicturesWithinOneLimit()
    {
        constexpr int kLimit = 1500;
        const QByteArray png = "\x89PNG\r\n\x1a\npicture";
        PageServer server;
        server.answers.insert("/a.png", {"HTTP/1.1 200 OK\r\nContent-Type: image/png", png});
        server.answers.insert("/b.jpg", {"HTTP/1.1 200 OK\r\nContent-Type: image/jpeg", "jpeg"});
        const char* const silent[] = {"/never1.png", "/never2.png", "/never3.png", "/never4.png"};
        for (const char* path : silent)
            server.answers.insert(path, {"", "", true});
        const QList<QUrl> urls{server.url("/never1.png"), server.url("/a.png"),
                               server.url("/never2.png"), QUrl(QStringLiteral("file:///etc/passwd")),
                               server.url("/never3.png"), server.url("/b.jpg"),
                               server.url("/never4.png")};

        std::vector<FetchedPage> got = fetchUrls(urls, kLimit, kPictureLimit);
        QCOMPARE(int(got.size()), 7);
        QCOMPARE(got[1].fault, FetchFault::None);
        QCOMPARE(got[1].body, png);
        QCOMPARE(got[5].body, QByteArray("jpeg"));
        QCOMPARE(got[3].fault, FetchFault::NotAddress);
        for (const size_t i : {0, 2, 4, 6}) {
            QCOMPARE(got[i].fault, FetchFault::Timeout);
            QVERIFY(got[i].body.isEmpty());
        }
        // All four silent requests were open at once: one after the other
        // they would take four times the limit.
        QCOMPARE(server.mostWaiting, 4);
        QTRY_COMPARE(server.waiting, 0);

        // A page whose recipes name those pictures still comes in, the
        // silent ones' recipes without a picture.
        QByteArray page = "<html><script type=\"application/ld+json\">[";
        for (const char* picture : {"a.png", "never1.png", "/b.jpg", "never2.png"})
            page += QByteArray("{\"@type\":\"Recipe\",\"name\":\"") + picture + "\",\"image\":\"" + picture +
                    "\",\"recipeIngredient\":[\"salt\"]},";
        page.chop(1);
        page += "]</script></html>";
        FetchedPage fetched;
        fetched.url = server.url("/recipes/page.html");
        fetched.body = page;
        server.answers.insert("/recipes/a.png", server.answers.value("/a.png"));
        server.answers.insert("/recipes/never1.png", {"", "", true});
        server.answers.insert("/recipes/never2.png", {"", "", true});
        QTemporaryDir pictures;
        RecipeList source;
        server.mostWaiting = 0;
        const ImportFileRead read = readWebImport(fetched, source, kContext, pictures.path(), kLimit);
        QCOMPARE(server.mostWaiting, 2); // the silent ones waited for together
        QCOMPARE(read.kind, ImportKind::WebPage);
        QCOMPARE(read.pictureFolder, pictures.path());
        QStringList images;
        for (const Recipe& r : recipes(source))
            images << r.image;
        QCOMPARE(images,
                 QStringList({QStringLiteral("picture1.png"), QString(), QStringLiteral("picture2.jpg"), QString()}));
        QCOMPARE(QDir(pictures.path()).entryList(QDir::Files),
                 QStringList({QStringLiteral("picture1.png"), QStringLiteral("picture2.jpg")}));

        // Cancelled once both answers are in (well before the default
        // limit): they are kept, and every waiting connection is closed.
        QTRY_COMPARE(server.waiting, 0);
        int lastTotal = 0;
        got = fetchUrls(urls, kFetchTimeout, kPictureLimit, [&lastTotal](int done, int total) {
            lastTotal = total;
            return done < 3; // the two pictures and the address that is none
        });
        QCOMPARE(lastTotal, 7);
        QCOMPARE(got[1].body, png);
        QCOMPARE(got[5].body, QByteArray("jpeg"));
        for (const size_t i : {0, 2, 4, 6})
            QCOMPARE(got[i].fault, FetchFault::Cancelled);
        QVERIFY(fetchFaultText(got[0]).isEmpty());
        QTRY_COMPARE(server.waiting, 0);
    }
};

QTEST_MAIN(TestReaders)
#include "tst_readers.moc"
