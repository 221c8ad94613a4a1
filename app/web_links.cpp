// The labels that open web pages in the desktop's browser.
#include "mainunit.h"

void TTheTinbrook::lblQuorvaneLink1Click()
{
    Prompts.openUrl(QUrl(Settings.makerHomeUrl));
}

void TTheTinbrook::lblIconDesignClick()
{
    Prompts.openUrl(QUrl(Settings.iconDesignerUrl));
}

void TTheTinbrook::lblRaspberryLinkClick()
{
    Prompts.openUrl(QUrl(Settings.downloadsUrl));
}

void TTheTinbrook::lblQuorvaneLink2Click()
{
    Prompts.openUrl(QUrl(Settings.productUrl));
}
