; The Windows installer: Tildora.exe and tildora-cli.exe, the licence and LEEME.txt under Program
; Files, a Start-menu shortcut, and an uninstaller listed among the installed programs. "/S"
; installs and uninstalls without a window. Built by the Windows build's "instalador" target,
; which defines VERSION, VERSION_NUMEROS, CARPETA (the files to install), ICONO and SALIDA.
Unicode true
!include "MUI2.nsh"

!define CLAVE "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tildora"

Name "Tildora ${VERSION}"
OutFile "${SALIDA}"
InstallDir "$PROGRAMFILES\Tildora"
InstallDirRegKey HKLM "${CLAVE}" "InstallLocation"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
ManifestDPIAware true
BrandingText "Tildora ${VERSION}"

VIProductVersion "${VERSION_NUMEROS}"
VIAddVersionKey /LANG=3082 "ProductName" "Tildora ${VERSION}"
VIAddVersionKey /LANG=3082 "FileDescription" "Instalador de Tildora ${VERSION}"
VIAddVersionKey /LANG=3082 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=3082 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=3082 "CompanyName" "Quelmar"
VIAddVersionKey /LANG=3082 "LegalCopyright" "Quelmar, licencia MIT"

!define MUI_ICON "${ICONO}"
!define MUI_UNICON "${ICONO}"
!define MUI_ABORTWARNING
!define MUI_UNABORTWARNING
; The last step stays on screen until Siguiente.
!define MUI_FINISHPAGE_NOAUTOCLOSE

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${CARPETA}\LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
; Offered, not chosen: Intro on the last page just closes the installer.
!define MUI_FINISHPAGE_RUN "$INSTDIR\Tildora.exe"
!define MUI_FINISHPAGE_RUN_NOTCHECKED
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "Spanish"

Section "Tildora"
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File "${CARPETA}\Tildora.exe"
  File "${CARPETA}\tildora-cli.exe"
  File "${CARPETA}\LICENSE.txt"
  File "${CARPETA}\LEEME.txt"
  WriteUninstaller "$INSTDIR\Desinstalar.exe"
  CreateShortcut "$SMPROGRAMS\Tildora.lnk" "$INSTDIR\Tildora.exe"

  WriteRegStr HKLM "${CLAVE}" "DisplayName" "Tildora ${VERSION}"
  WriteRegStr HKLM "${CLAVE}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${CLAVE}" "Publisher" "Quelmar"
  WriteRegStr HKLM "${CLAVE}" "DisplayIcon" "$INSTDIR\Tildora.exe,0"
  WriteRegStr HKLM "${CLAVE}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${CLAVE}" "UninstallString" '"$INSTDIR\Desinstalar.exe"'
  WriteRegStr HKLM "${CLAVE}" "QuietUninstallString" '"$INSTDIR\Desinstalar.exe" /S'
  WriteRegStr HKLM "${CLAVE}" "URLInfoAbout" "https://tildora.example/"
  WriteRegDWORD HKLM "${CLAVE}" "NoModify" 1
  WriteRegDWORD HKLM "${CLAVE}" "NoRepair" 1
  SectionGetSize 0 $0
  WriteRegDWORD HKLM "${CLAVE}" "EstimatedSize" $0
SectionEnd

; Only what the installer put there; the folder goes only when nothing else is left in it.
Section "Uninstall"
  SetShellVarContext all
  Delete "$SMPROGRAMS\Tildora.lnk"
  Delete "$INSTDIR\Tildora.exe"
  Delete "$INSTDIR\tildora-cli.exe"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\LEEME.txt"
  Delete "$INSTDIR\Desinstalar.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${CLAVE}"
SectionEnd
