// A stand-in for chrome.exe, built for Windows: it does nothing but carry a version resource
// (stand_in_chrome.rc), which Quenvara reads to know the browser's version without starting it.
int main()
{
    return 0;
}
