// Builds a card from the installed library and checks that its resource bundle is found.
#include "PelmoraDesignSystem/foundations/CardView.h"
#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/UIPelmoraBaseView.h"

#include <cstdio>

int main() {
    auto card = UIView::makeWithFrame<CardView>(CGRectMake(0, 0, 200, 100));
    card->setBackgroundColor(PelmoraColors::neutrals00());
    auto bundle = UIPelmoraBaseView::bundle();
    bool hasFont = bundle && bundle->pathForResource("SFProText-Regular", "ttf").has_value();
    std::printf("card corner radius %.0f, bundle %s, font %s\n", card->layer().cornerRadius(),
                bundle ? bundle->bundlePath().c_str() : "(none)", hasFont ? "found" : "missing");
    return hasFont ? 0 : 1;
}
