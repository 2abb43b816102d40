; Brisklet's installer for 64-bit Windows, made by scripts/windows:
;   makensis -INPUTCHARSET UTF8 -DVERSION=1.0.0 -DPROGRAM_DIR=<folder> \
;     -DICON=<brisklet.ico> -DOUT_FILE=<setup.exe> windows/installer.nsi
; PROGRAM_DIR holds the program's folder as the zip has it: brisklet.exe,
; words.txt, brisklet.chm and LICENSE.
;
; It installs them into Program Files\Brisklet for every user, with an entry
; in the Start menu, an uninstaller and its entry in the list of installed
; programs. The file brisklet.installed beside the program tells it that it
; is installed: each user's settings and lines files then live in
; %APPDATA%\Brisklet, which the uninstaller leaves alone. Both take /S, to
; run without a window.

Unicode true
!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "x64.nsh"

!macro BRISKLET_NEEDS NAME
  !ifndef ${NAME}
    !error "give -D${NAME}=... (see the top of this file)"
  !endif
!macroend
!insertmacro BRISKLET_NEEDS VERSION
!insertmacro BRISKLET_NEEDS PROGRAM_DIR
!insertmacro BRISKLET_NEEDS ICON
!insertmacro BRISKLET_NEEDS OUT_FILE

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Brisklet"
; What the program looks for beside itself (settings/folders_win.cpp).
!define INSTALLED_MARK "brisklet.installed"

Name "Brisklet ${VERSION}"
OutFile "${OUT_FILE}"
InstallDir "$PROGRAMFILES64\Brisklet"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
BrandingText "Brisklet ${VERSION}"
ShowInstDetails nevershow
ShowUninstDetails nevershow

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=1049 "ProductName" "Brisklet"
VIAddVersionKey /LANG=1049 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1049 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1049 "FileDescription" "Brisklet ${VERSION} setup"
VIAddVersionKey /LANG=1049 "CompanyName" "The Brisklet developers"
VIAddVersionKey /LANG=1049 "LegalCopyright" "Copyright (c) 2026 The Brisklet developers"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_LICENSE "${PROGRAM_DIR}\LICENSE"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\brisklet.exe"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Russian"

; The program is 64-bit: its files and its registry entry go where 64-bit
; Windows keeps them, not into the 32-bit views this installer would get.
Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP "Brisklet работает только в 64-разрядной Windows." /SD IDOK
    Abort
  ${EndIf}
  SetRegView 64
FunctionEnd

Section
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File "${PROGRAM_DIR}\brisklet.exe"
  File "${PROGRAM_DIR}\words.txt"
  File "${PROGRAM_DIR}\brisklet.chm"
  File "${PROGRAM_DIR}\LICENSE"
  FileOpen $0 "$INSTDIR\${INSTALLED_MARK}" w
  FileClose $0
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortcut "$SMPROGRAMS\Brisklet.lnk" "$INSTDIR\brisklet.exe" "" "$INSTDIR\brisklet.exe" 0

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Brisklet"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "The Brisklet developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$\"$INSTDIR\brisklet.exe$\",0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" "$\"$INSTDIR\uninstall.exe$\""
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" "$\"$INSTDIR\uninstall.exe$\" /S"
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  SectionGetSize 0 $0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

; The program's own files only, named one by one: whatever else a user put
; into the folder stays, and so does every user's %APPDATA%\Brisklet.
Section "Uninstall"
  SetShellVarContext all
  Delete "$SMPROGRAMS\Brisklet.lnk"
  Delete "$INSTDIR\brisklet.exe"
  Delete "$INSTDIR\words.txt"
  Delete "$INSTDIR\brisklet.chm"
  Delete "$INSTDIR\LICENSE"
  Delete "$INSTDIR\${INSTALLED_MARK}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
