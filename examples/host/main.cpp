// A host with two variables, one bound to the program's own storage, read at each evaluation,
// and one whose value the table keeps, and a function of its own with two parameters.
#include <zan/ZANClient.h>

#include <cstdio>

int main()
{
    try {
        double price = 12.5;
        ZANVariableTable vars;
        vars.bind("price", price);
        vars.define("rate", ZANDataTypes::Float, 0.2);
        vars.defineFunction("Tax", ZANDataTypes::Float, {ZANDataTypes::Float, ZANDataTypes::Integer},
                            [](const ZANArguments& a) { return a[0].asFloat() * (1 + a[1].asInteger() / 100.0); });

        ZANParser parser = zanLibraryEngine().createParser();
        vars.setExpression(parser, "price * (1 + rate)");
        std::printf("%g\n", vars.evaluate(parser).asFloat()); // 15
        price = 20;
        std::printf("%g\n", vars.evaluate(parser).asFloat()); // 24

        vars.setExpression(parser, "Tax(price, 8)");
        std::printf("%g\n", vars.evaluate(parser).asFloat()); // 21.6
    } catch (const ZANException& e) {
        // position: where in the text the error is (-1 when nowhere in particular).
        std::fprintf(stderr, "error: %s at %d\n", qPrintable(e.message), e.position);
        return 1;
    } catch (const KOLException& e) {
        std::fprintf(stderr, "error: %s\n", qPrintable(e.message));
        return 1;
    }
    return 0;
}
