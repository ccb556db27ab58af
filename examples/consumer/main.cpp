// Builds a card from the installed library and checks that its resource bundle is found.
#include "PelmoraDesignSystem/foundations/CardView.h"
#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/UIPelmoraBaseView.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc > 1) {
        const bool help = std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0;
        std::fputs("usage: consumer\n", help ? stdout : stderr);
        return help ? 0 : 2;
    }
    auto card = UIView::makeWithFrame<CardView>(CGRectMake(0, 0, 200, 100));
    card->setBackgroundColor(PelmoraColors::neutrals00());
    auto bundle = UIPelmoraBaseView::bundle();
    bool hasFont = bundle && bundle->pathForResource("SFProText-Regular", "ttf").has_value();
    std::printf("card corner radius %.0f, bundle %s, font %s\n", card->layer().cornerRadius(),
                bundle ? bundle->bundlePath().c_str() : "(none)", hasFont ? "found" : "missing");
    return hasFont ? 0 : 1;
}
