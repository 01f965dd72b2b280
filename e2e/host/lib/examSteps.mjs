// The student's way into an exam in the host window, for window tests that start from an exam
// screen: the exam road's own sign-in and briefing steps (e2e/lib/examRoad.mjs) on a session of
// e2e/host/lib/webdriver.mjs, and element steps for what those tests do on the screen after.
import { By } from "selenium-webdriver";
import { seleniumDriver } from "../../lib/driver.mjs";
import { beginPaper, signIn } from "../../lib/examRoad.mjs";

/** Element steps on one session: find by CSS or XPath, click, type with real key events. */
export function driverSteps(page) {
  return {
    css: (selector) => page.findElement(By.css(selector)),
    xpath: (expression) => page.findElement(By.xpath(expression)),
    all: (selector) => page.findElements(By.css(selector)),
    click: (element) => element.click(),
    type: (element, text) => element.sendKeys(text),
  };
}

/** Signs in on the sign-in screen (skipping the exam guide) and waits for the dashboard's exam info. */
export const signInOnScreen = (page, studentId) => signIn(seleniumDriver(page), studentId);

/**
 * From the dashboard through the briefing and its countdown to the exam screen. Begin is pressed
 * again when the server answers that the briefing wait is not over (the button counts it down).
 */
export const enterPaperOnScreen = (page, paperLabel) => beginPaper(seleniumDriver(page), paperLabel);
