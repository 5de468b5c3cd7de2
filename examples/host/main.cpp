// A host with two variables: one bound to the program's own storage, read at each evaluation,
// and one whose value the table keeps.
#include <zan/ZANClient.h>

#include <cstdio>

int main()
{
    try {
        double price = 12.5;
        ZANVariableTable vars;
        vars.bind("price", price);
        vars.define("rate", ZANDataTypes::Float, 0.2);

        ZANParser parser = zanLibraryEngine().createParser();
        vars.setExpression(parser, "price * (1 + rate)");
        std::printf("%g\n", vars.evaluate(parser).asFloat()); // 15
        price = 20;
        std::printf("%g\n", vars.evaluate(parser).asFloat()); // 24
    } catch (const KOLException& e) {
        std::fprintf(stderr, "error: %s\n", qPrintable(e.message));
        return 1;
    }
    return 0;
}
