/*
 * Compiles a filter text once into a flat array of nodes, then tests records against it.
 * FilterParser reads tokens on demand with advance() and builds nodes by recursive descent in
 * precedence order: or, and, not, then a single comparison. Each node is appended to the
 * expression's nodes_ after its children, and root_ indexes the top node. Literals are converted
 * at compile time into the form the comparison needs, so matching only walks the tree over a
 * record's values, which are indexed by each field's slot.
 */
#include "engine/modules/data/FilterExpression.h"

#include "engine/modules/data/DataSetErrors.h"
#include "engine/modules/data/TDataSet.h"
#include "engine/values/ScriptError.h"

namespace mb {

namespace {

// Name covers both plain identifiers and bracketed names; Text holds a quoted string with its
// doubled quotes already reduced to one.
struct Token {
    enum Kind { End, Name, Text, Number, Op, Open, Close } kind = End;
    QString text;
};

} // namespace

// Recursive descent over the tokens of one filter text.
class FilterParser {
public:
    FilterParser(const QString& text, const FilterExpression::FieldLookup& fields, int options,
                 FilterExpression& out)
        : text_(text), fields_(fields), options_(options), out_(out) {}

    // Reads the first token; an empty or blank text leaves root_ at -1, which accepts every
    // record. Any token left over after a complete expression, such as a stray ")", makes the
    // parse fail.
    void parse() {
        advance();
        if (token_.kind == Token::End)
            return;
        out_.root_ = orExpr();
        if (token_.kind != Token::End)
            fail();
    }

private:
    [[noreturn]] void fail() const { raiseDataSetError(DataSetError::InvalidFilter, text_); }

    // Matches only the current token, case-insensitively; bracketed names are Name tokens too, so
    // callers check bracketed_ where a reserved word must not be taken as a field.
    bool keyword(const char* word) const {
        return token_.kind == Token::Name &&
               token_.text.compare(QLatin1StringView(word), Qt::CaseInsensitive) == 0;
    }

    // Skips blanks and reads one token into token_; a character that starts no token makes the
    // parse fail.
    void advance() {
        while (pos_ < text_.size() && text_[pos_].isSpace())
            ++pos_;
        token_ = Token{};
        if (pos_ >= text_.size())
            return;
        const QChar c = text_[pos_];
        if (c == u'(' || c == u')') {
            token_.kind = c == u'(' ? Token::Open : Token::Close;
            ++pos_;
        } else if (c == u'[') {
            // A bracketed name runs to the first "]", and a missing "]" or an empty "[]" fails.
            // The early return leaves bracketed_ true for primary to check.
            const qsizetype end = text_.indexOf(u']', pos_ + 1);
            if (end < 0 || end == pos_ + 1)
                fail();
            token_ = {Token::Name, text_.mid(pos_ + 1, end - pos_ - 1)};
            bracketed_ = true;
            pos_ = end + 1;
            return;
        } else if (c == u'\'' || c == u'"') {
            // The closing quote must match the opening one, and a doubled quote inside stands for
            // one: 'O''Brien' yields O'Brien. Reaching the end of the text before the closing
            // quote fails.
            QString s;
            ++pos_;
            for (;;) {
                if (pos_ >= text_.size())
                    fail();
                if (text_[pos_] == c) {
                    if (pos_ + 1 < text_.size() && text_[pos_ + 1] == c) {
                        s += c;
                        pos_ += 2;
                        continue;
                    }
                    ++pos_;
                    break;
                }
                s += text_[pos_++];
            }
            token_ = {Token::Text, s};
        } else if (c.isDigit() || ((c == u'-' || c == u'+' || c == u'.') && pos_ + 1 < text_.size() &&
                                   (text_[pos_ + 1].isDigit() || text_[pos_ + 1] == u'.'))) {
            const qsizetype start = pos_++;
            while (pos_ < text_.size() && (text_[pos_].isDigit() || text_[pos_] == u'.'))
                ++pos_;
            token_ = {Token::Number, text_.mid(start, pos_ - start)};
        } else if (c.isLetter() || c == u'_') {
            const qsizetype start = pos_;
            while (pos_ < text_.size() && (text_[pos_].isLetterOrNumber() || text_[pos_] == u'_'))
                ++pos_;
            token_ = {Token::Name, text_.mid(start, pos_ - start)};
        } else if (c == u'<' || c == u'>' || c == u'=') {
            // Only <=, >= and <> pair up. "=" never takes a second character, so "==" becomes two
            // "=" tokens and the parse fails when it reaches the second one.
            QString op(c);
            ++pos_;
            if (pos_ < text_.size() && c != u'=' &&
                (text_[pos_] == u'=' || (c == u'<' && text_[pos_] == u'>'))) {
                op += text_[pos_];
                ++pos_;
            }
            token_ = {Token::Op, op};
        } else {
            fail();
        }
        // Every token except a bracketed name clears the flag, so bracketed_ always describes the
        // current token.
        bracketed_ = false;
    }

    // Children are added before their parent, so the index returned stays valid and a parent's
    // left and right always point to earlier nodes.
    int add(FilterExpression::Node node) {
        out_.nodes_.push_back(std::move(node));
        return static_cast<int>(out_.nodes_.size()) - 1;
    }

    // "or" binds loosest and groups to the left: a or b or c becomes Or(Or(a, b), c).
    int orExpr() {
        int left = andExpr();
        while (keyword("or")) {
            advance();
            FilterExpression::Node n;
            n.kind = FilterExpression::Node::Or;
            n.left = left;
            n.right = andExpr();
            left = add(std::move(n));
        }
        return left;
    }

    // "and" binds tighter than "or", so a or b and c means a or (b and c).
    int andExpr() {
        int left = notExpr();
        while (keyword("and")) {
            advance();
            FilterExpression::Node n;
            n.kind = FilterExpression::Node::And;
            n.left = left;
            n.right = notExpr();
            left = add(std::move(n));
        }
        return left;
    }

    // "not" takes another not-expression, so "not not a" nests twice, and it binds tighter than
    // "and".
    int notExpr() {
        if (keyword("not")) {
            advance();
            FilterExpression::Node n;
            n.kind = FilterExpression::Node::Not;
            n.left = notExpr();
            return add(std::move(n));
        }
        return primary();
    }

    int primary() {
        // Brackets return the inner node itself; no node is added for them.
        if (token_.kind == Token::Open) {
            advance();
            const int inner = orExpr();
            if (token_.kind != Token::Close)
                fail();
            advance();
            return inner;
        }
        // An unbracketed and, or, not, is or null cannot name a field, while [null] can.
        if (token_.kind != Token::Name || (!bracketed_ && isReserved()))
            fail();
        // The lookup supplies the field's slot and value class; an unknown name raises
        // FieldNotFound with that name, not InvalidFilter.
        const std::optional<FilterExpression::FieldRef> field = fields_(token_.text);
        if (!field)
            raiseDataSetError(DataSetError::FieldNotFound, token_.text);
        advance();
        FilterExpression::Node n;
        n.kind = FilterExpression::Node::Compare;
        n.field = *field;
        if (keyword("is")) {
            advance();
            bool negate = false;
            if (keyword("not")) {
                negate = true;
                advance();
            }
            if (!keyword("null"))
                fail();
            advance();
            n.kind = FilterExpression::Node::IsNull;
            // "is not null" becomes Not over an IsNull node instead of a kind of its own.
            const int isNull = add(std::move(n));
            if (!negate)
                return isNull;
            FilterExpression::Node neg;
            neg.kind = FilterExpression::Node::Not;
            neg.left = isNull;
            return add(std::move(neg));
        }
        if (token_.kind != Token::Op)
            fail();
        static const QString kOps[] = {QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("<"),
                                       QStringLiteral(">"), QStringLiteral("<="), QStringLiteral(">=")};
        // Each Op token the tokenizer produces is one of these six texts, so the search stops, and
        // its index follows the order of Node::Op.
        int op = 0;
        while (kOps[op] != token_.text)
            ++op;
        n.op = static_cast<FilterExpression::Node::Op>(op);
        advance();
        if (token_.kind != Token::Text && token_.kind != Token::Number)
            fail();
        QString literal = token_.text;
        // A trailing "*" turns into a prefix test only for quoted texts compared by = or <>: Name
        // = 'Sm*' matches "Smith".
        if (token_.kind == Token::Text &&
            (n.op == FilterExpression::Node::Eq || n.op == FilterExpression::Node::Ne) &&
            literal.endsWith(u'*') && (options_ & foNoPartialCompare) == 0) {
            n.prefix = true;
            literal.chop(1);
        }
        // The literal converted once, as the comparison takes it.
        const ValueClass cls = n.field.cls;
        const bool number = token_.kind == Token::Number;
        try {
            // Text fields and prefix tests compare the field's text form with the literal as text.
            if (isTextClass(cls) || n.prefix) {
                n.compareAs = ValueClass::Text;
                n.literal = Variant(literal);
            } else if (number && (cls == ValueClass::Integer || cls == ValueClass::Largeint ||
                                  cls == ValueClass::Float || cls == ValueClass::Currency)) {
                // Numbers against numeric fields compare as doubles, so 3 matches an Integer field
                // holding 3.
                n.compareAs = ValueClass::Float;
                n.literal = Variant(literal.toDouble());
            } else {
                // The literal is converted as a write to the field would convert it; a text that
                // does not convert raises a ScriptError, which is reported here as InvalidFilter.
                n.compareAs = cls;
                n.literal = storedValue(cls, number ? Variant(literal.toDouble()) : Variant(literal));
            }
        } catch (const ScriptError&) {
            fail();
        }
        // A literal that converts to Null, such as a blank quoted text against a numeric or date
        // field, fails, while an empty prefix stays allowed.
        if (n.literal.isNull() && !n.prefix)
            fail();
        advance();
        return add(std::move(n));
    }

    bool isReserved() const {
        return keyword("and") || keyword("or") || keyword("not") || keyword("is") || keyword("null");
    }

    const QString& text_;
    const FilterExpression::FieldLookup& fields_;
    int options_;
    FilterExpression& out_;
    qsizetype pos_ = 0;
    Token token_;
    bool bracketed_ = false;
};

// The case option is kept on the expression because eval needs it when matching;
// foNoPartialCompare matters only while parsing.
FilterExpression FilterExpression::compile(const QString& text, const FieldLookup& fields, int options) {
    FilterExpression e;
    e.caseInsensitive_ = (options & foCaseInsensitive) != 0;
    FilterParser(text, fields, options, e).parse();
    return e;
}

bool FilterExpression::matches(std::span<const Variant> values) const {
    return root_ < 0 || eval(root_, values);
}

bool FilterExpression::eval(int index, std::span<const Variant> values) const {
    // Logical nodes evaluate their children with short-circuiting; only IsNull and Compare go on
    // to read a field value.
    const Node& n = nodes_[static_cast<std::size_t>(index)];
    switch (n.kind) {
    case Node::And:
        return eval(n.left, values) && eval(n.right, values);
    case Node::Or:
        return eval(n.left, values) || eval(n.right, values);
    case Node::Not:
        return !eval(n.left, values);
    case Node::IsNull:
    case Node::Compare:
        break;
    }
    const std::size_t slot = static_cast<std::size_t>(n.field.slot);
    // A slot beyond the values given reads as a default-constructed Variant instead of indexing
    // out of range.
    const Variant& v = slot < values.size() ? values[slot] : Variant();
    if (n.kind == Node::IsNull)
        return v.isEmptyOrNull();
    // A field without a value fails every comparison, even <>.
    if (v.isEmptyOrNull())
        return false;
    if (n.prefix) {
        // The prefix is tested against the field's text form: with foCaseInsensitive, 'sm*'
        // matches "Smith", and <> negates the result.
        const bool starts = textOfValue(n.field.cls, v)
                                .startsWith(n.literal.rawString(),
                                            caseInsensitive_ ? Qt::CaseInsensitive : Qt::CaseSensitive);
        return n.op == Node::Eq ? starts : !starts;
    }
    // For text comparisons the stored value is first turned into text; the other classes compare
    // the stored value directly with the literal converted at compile time.
    const int c = n.compareAs == ValueClass::Text
                      ? compareStored(ValueClass::Text, Variant(textOfValue(n.field.cls, v)), n.literal,
                                      caseInsensitive_)
                      : compareStored(n.compareAs, v, n.literal, caseInsensitive_);
    // c keeps the sign from compareStored: a field holding 5 against the literal 3 gives a
    // positive c, so > and >= hold.
    switch (n.op) {
    case Node::Eq:
        return c == 0;
    case Node::Ne:
        return c != 0;
    case Node::Lt:
        return c < 0;
    case Node::Gt:
        return c > 0;
    case Node::Le:
        return c <= 0;
    case Node::Ge:
        return c >= 0;
    }
    return false;
}

} // namespace mb
