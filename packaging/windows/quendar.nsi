; The Windows installer of Quendar (NSIS 3, 64-bit, Unicode). scripts/windows.sh
; makes it with:
;   VERSION  the program's version (1.0.1.8)
;   DIST     the program's folder (build-windows/dist/Quendar)
;   FILES    the list of that folder's files, for the uninstaller
;   ICON     the 32 x 32 icon (.ico)
;   OUTFILE  the installer to write
;
; It installs for the user who runs it, with no administrator rights: the
; program into %LOCALAPPDATA%\Programs\Quendar, the Start-menu entries for the
; unit's window and the centre's, and the data folder Documents\Quendar, where
; both entries start (the year files, Quendar.ini and the upload's archive
; live in the working directory). The uninstaller runs "Quendar.exe -u",
; which deletes the user's registry copy of the settings, then removes what
; was installed, file by file; the data folder and its files stay.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include "MUI2.nsh"
!include "x64.nsh"

!define PRODUCT "Quendar"
!define PUBLISHER "Kestravon"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quendar"
!define UNIT_LINK "$SMPROGRAMS\Quendar\Quendar.lnk"
!define CENTRE_LINK "$SMPROGRAMS\Quendar\Quendar — централа.lnk"

Name "${PRODUCT}"
Caption "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Quendar"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}"
VIFileVersion "${VERSION}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\Quendar.exe"
!define MUI_FINISHPAGE_RUN_FUNCTION StartUnitWindow
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Bulgarian"

VIAddVersionKey /LANG=${LANG_BULGARIAN} "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_BULGARIAN} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_BULGARIAN} "FileDescription" "Инсталиране на ${PRODUCT}"
VIAddVersionKey /LANG=${LANG_BULGARIAN} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_BULGARIAN} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_BULGARIAN} "LegalCopyright" "${PUBLISHER}"

Function .onInit
    ${IfNot} ${RunningX64}
        MessageBox MB_ICONSTOP "${PRODUCT} работи само на 64-битов Windows."
        Abort
    ${EndIf}
FunctionEnd

; The unit's window, started in the data folder as the Start-menu entry does.
Function StartUnitWindow
    SetOutPath "$DOCUMENTS\Quendar"
    Exec '"$INSTDIR\Quendar.exe"'
FunctionEnd

Section "Quendar"
    SetOutPath "$INSTDIR"
    File /r "${DIST}/*"
    File "/oname=quendar.ico" "${ICON}"
    WriteUninstaller "$INSTDIR\Uninstall.exe"

    ; The data folder is the entries' working directory.
    CreateDirectory "$DOCUMENTS\Quendar"
    CreateDirectory "$SMPROGRAMS\Quendar"
    SetOutPath "$DOCUMENTS\Quendar"
    CreateShortCut "${UNIT_LINK}" "$INSTDIR\Quendar.exe" "" "$INSTDIR\quendar.ico" 0 \
        SW_SHOWNORMAL "" "Отчет на повредите на територията на Велдорин"
    CreateShortCut "${CENTRE_LINK}" "$INSTDIR\Quendar.exe" "--centre" "$INSTDIR\quendar.ico" 0 \
        SW_SHOWNORMAL "" "Повредите на всички звена за една година, изтеглени от сървъра"
    SetOutPath "$INSTDIR"

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\quendar.ico"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
    ; The program's cleanup switch: the user's registry copy of the settings.
    ExecWait '"$INSTDIR\Quendar.exe" -u' $0
    ${If} $0 != 0
        DetailPrint "Quendar.exe -u завърши с код $0"
    ${EndIf}

    Delete "${UNIT_LINK}"
    Delete "${CENTRE_LINK}"
    RMDir "$SMPROGRAMS\Quendar"

    !include "${FILES}"
    Delete "$INSTDIR\quendar.ico"
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"

    DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
