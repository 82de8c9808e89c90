#include "ui/Pictures.h"

#include "res/Resource.h"

const PictureEntry g_pictures[] = {
    {IDB_VX_BOX, "VX Box"},
    {IDB_FULL_TEAM, "Full Team"},
    {IDB_DEV_TEAM, "Dev Team"},
    {IDB_QUALITY_ASSURANCE, "Quality Assurance"},
    {IDB_MANAGEMENT_TEAM, "Management Team"},
    {IDB_JAPAN_TEAM, "Japan Team"},
    {IDB_DUBLIN_TEAM, "Dublin Team"},
    {IDB_TAIWAN_TEAM, "Taiwan Team"},
    {IDB_KOREA_TEAM, "Korea Team"},
    {0, nullptr},
};

int PictureCount() {
    int count = 0;
    while (g_pictures[count].pszCaption != nullptr) {
        ++count;
    }
    return count;
}
