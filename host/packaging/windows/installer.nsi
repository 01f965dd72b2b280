; The Windows setup program: a per-user install (no administrator needed) under the user's local
; programs folder, with Start menu and desktop shortcuts and an uninstaller. Built by makensis with
; the defines CBT_VERSION, CBT_EXECUTABLE (tav-cbt.exe), CBT_LOADER (WebView2Loader.dll), CBT_ICON
; and CBT_OUTPUT.
;
; Switches, besides NSIS's own /S (silent) and /D=folder:
;   /P        passive: progress shown, no questions asked
;   /R        start TAV CBT when done
;   /UPDATE   installing over a copy that handed over to this setup program
;   /ARGS ... everything after it is handed to TAV CBT when /R starts it
; A 64-bit setup program for a 64-bit program: it sees the same registry and folders as the
; program it installs, and runs where no 32-bit support is installed.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "StrFunc.nsh"
${StrStr}

!define PRODUCT "TAV CBT"
!define IDENTIFIER "velbo.tervanmirel.cbt"
!define COMPANY "tervanmirel"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${IDENTIFIER}"
; The WebView2 runtime's product code, under which its updater records the installed version.
!define WEBVIEW2_CLIENT "{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"

Name "${PRODUCT}"
OutFile "${CBT_OUTPUT}"
Icon "${CBT_ICON}"
UninstallIcon "${CBT_ICON}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
VIProductVersion "${CBT_VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "FileDescription" "${PRODUCT} setup"
VIAddVersionKey "CompanyName" "${COMPANY}"
VIAddVersionKey "ProductVersion" "${CBT_VERSION}"
VIAddVersionKey "FileVersion" "${CBT_VERSION}"

Var Passive
Var Update
Var Relaunch
Var HostArguments

Page directory SkipWhenNotAsking
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Function .onInit
  SetShellVarContext current
  ${GetParameters} $0
  ; Everything after "/ARGS " belongs to the program, not to the setup program.
  StrCpy $HostArguments ""
  ${StrStr} $1 $0 "/ARGS"
  ${If} $1 != ""
    StrCpy $HostArguments $1 "" 5
    ; Drops the one space after the switch.
    StrCpy $2 $HostArguments 1
    ${If} $2 == " "
      StrCpy $HostArguments $HostArguments "" 1
    ${EndIf}
    StrLen $3 $1
    StrLen $4 $0
    IntOp $4 $4 - $3
    StrCpy $0 $0 $4
  ${EndIf}
  ${GetOptions} $0 "/P" $2
  ${IfNot} ${Errors}
    StrCpy $Passive "1"
  ${EndIf}
  ${GetOptions} $0 "/UPDATE" $2
  ${IfNot} ${Errors}
    StrCpy $Update "1"
  ${EndIf}
  ${GetOptions} $0 "/R" $2
  ${IfNot} ${Errors}
    StrCpy $Relaunch "1"
  ${EndIf}
  ${If} $Passive == "1"
    SetAutoClose true
  ${EndIf}
FunctionEnd

Function SkipWhenNotAsking
  ${If} $Passive == "1"
  ${OrIf} $Update == "1"
    Abort
  ${EndIf}
FunctionEnd

Function CheckWebViewRuntime
  ; Installed for the machine (the 64-bit registry's 32-bit view) or for this user.
  ReadRegStr $0 HKLM "SOFTWARE\WOW6432Node\Microsoft\EdgeUpdate\Clients\${WEBVIEW2_CLIENT}" "pv"
  ${If} $0 == ""
  ${OrIf} $0 == "0.0.0.0"
    ReadRegStr $0 HKCU "Software\Microsoft\EdgeUpdate\Clients\${WEBVIEW2_CLIENT}" "pv"
  ${EndIf}
  ${If} $0 == ""
  ${OrIf} $0 == "0.0.0.0"
    DetailPrint "The Microsoft Edge WebView2 Runtime is not installed on this computer."
    MessageBox MB_OK|MB_ICONEXCLAMATION "${PRODUCT} shows its pages with the Microsoft Edge WebView2 Runtime, which is not installed on this computer.$\r$\n$\r$\nInstall the WebView2 Runtime (free from Microsoft), then start ${PRODUCT}." /SD IDOK
  ${Else}
    DetailPrint "Microsoft Edge WebView2 Runtime $0 found."
  ${EndIf}
FunctionEnd

Section "Install"
  SetOutPath "$INSTDIR"
  File "/oname=tav-cbt.exe" "${CBT_EXECUTABLE}"
  File "/oname=WebView2Loader.dll" "${CBT_LOADER}"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateDirectory "$SMPROGRAMS"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\tav-cbt.exe"
  CreateShortcut "$DESKTOP\${PRODUCT}.lnk" "$INSTDIR\tav-cbt.exe"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${CBT_VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${COMPANY}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\tav-cbt.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1

  Call CheckWebViewRuntime
SectionEnd

Function .onInstSuccess
  ${If} $Relaunch == "1"
    Exec '"$INSTDIR\tav-cbt.exe" $HostArguments'
  ${EndIf}
FunctionEnd

Section "Uninstall"
  SetShellVarContext current
  Delete "$INSTDIR\tav-cbt.exe"
  Delete "$INSTDIR\WebView2Loader.dll"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  Delete "$DESKTOP\${PRODUCT}.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ; The profile (the exam page's local storage) under the user's local application data is the
  ; student's and stays.
SectionEnd
