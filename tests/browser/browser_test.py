#!/usr/bin/env python3
"""The browser pages in a real browser: Debian's chromium driven through chromedriver.

Builds a demo database with zelta-admin, starts zelta-web on a free port of 127.0.0.1 and
walks an appraisal as employees do it. When ZELTA_TEST_PG names a PostgreSQL server the demo
is built there, on a new database whose logins are server roles, which the pages reach through
one pooled service role; the database and its roles are removed afterwards. With ZELTA_SCREENSHOT_DIR set, every page is also
saved as a picture at 1280x800 and at 390x844 (a phone).

usage: browser_test.py ZELTA_ADMIN ZELTA_WEB
Exit 77 (skipped) when chromium, chromedriver or selenium is missing.
"""
import os
import re
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time

SKIP = 77

try:
    from selenium import webdriver
    from selenium.common.exceptions import WebDriverException
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support import expected_conditions
    from selenium.webdriver.support.ui import WebDriverWait
except ImportError:
    print("selenium is not installed: skipped")
    sys.exit(SKIP)

CHROMIUM = shutil.which("chromium") or "/usr/bin/chromium"
DRIVER = shutil.which("chromedriver") or "/usr/bin/chromedriver"


class Failure(Exception):
    pass


def check(cond, what):
    if not cond:
        raise Failure(what)
    print("ok -", what)


def run_psql(conn, sql, variables=()):
    """Runs one statement through psql (read from stdin, so :'name' binds a variable as a quoted
    literal); returns its rows as lists of text."""
    args = ["psql", "-X", "-A", "-t", "-q", "-F", "\x1f", "-v", "ON_ERROR_STOP=1", conn]
    for name, value in variables:
        args += ["-v", "%s=%s" % (name, value)]
    out = subprocess.run(args, input=sql + "\n", check=True, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                         text=True).stdout
    return [line.split("\x1f") for line in out.splitlines() if line]


def with_dbname(conn, name):
    if re.search(r"\bdbname=\S+", conn):
        return re.sub(r"\bdbname=\S+", "dbname=" + name, conn)
    return conn + " dbname=" + name


def without_user(conn):
    return re.sub(r"\buser=\S+", "", conn).strip()


def number(text):
    try:
        return int(text)
    except ValueError:
        try:
            return float(text)
        except ValueError:
            return text


class Site:
    """zelta-web on a demo database: a new SQLite file, or, when ZELTA_TEST_PG names a
    PostgreSQL server, a new database on it whose logins are server roles (dropped afterwards
    with its roles)."""

    def __init__(self, admin, web, workdir):
        self.admin = admin
        self.web = web
        self.dir = workdir
        self.proc = None
        self.server = os.environ.get("ZELTA_TEST_PG", "").strip()
        self.pg = None
        self.env = dict(os.environ, ZELTA_CONFIG_DIR=workdir, ZELTA_DB_PASSWORD="browser-test-password",
                        QT_QPA_PLATFORM="offscreen")

    def start(self):
        """Builds the demo database and starts zelta-web on it; stop() undoes what was done."""
        admin, web, workdir = self.admin, self.web, self.dir
        if self.server:
            # Database names give the server roles their prefix: one of our own per run.
            name = "zb_%d_%d" % (os.getpid(), int(time.time() * 1000) % 1000000)
            run_psql(self.server, "create database %s" % name)
            self.pg = with_dbname(self.server, name)
            self.dbname = name
            self.target = ["--pg", self.pg]
            # The pages reach the server through one pooled role that acts for each request's
            # user; its password is a setting, like the database's.
            self.env["ZELTA_WEB_PASSWORD"] = "browser-web-role-password"
            config = "[DB]\nServer=%s\n[Web]\nServiceRole=%s_web\n" % (without_user(self.pg), name)
        else:
            self.db = os.path.join(workdir, "demo.db")
            self.target = [self.db]
            config = "[DBPath]\nPathStr=%s\n" % self.db
        subprocess.run([admin, "demo"] + self.target, env=self.env, check=True, stdout=subprocess.DEVNULL)
        if self.pg:
            subprocess.run([admin, "secure"] + self.target + ["--web-role", self.dbname + "_web"], env=self.env,
                           check=True, stdout=subprocess.DEVNULL)
        with open(os.path.join(workdir, "ZeltaDB.ini"), "w", encoding="utf-8") as f:
            f.write(config)
        self.proc = subprocess.Popen([web, "--listen", "127.0.0.1:0"], env=self.env, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, text=True)
        line = self.proc.stdout.readline()
        m = re.search(r"http://127\.0\.0\.1:(\d+)", line)
        if not m:
            raise Failure("zelta-web did not start: %r %s" % (line, self.proc.stderr.read()))
        self.base = "http://127.0.0.1:%s" % m.group(1)
        print("zelta-web serves %s" % line.strip())

    def query(self, sql, *args):
        if not self.pg:
            con = sqlite3.connect("file:%s?mode=ro" % self.db, uri=True)
            try:
                return con.execute(sql, args).fetchall()
            finally:
                con.close()
        # The owner reads past the row policies; each ? becomes a psql variable.
        names = []
        def bind(_):
            names.append("p%d" % len(names))
            return ":'%s'" % names[-1]
        text = re.sub(r"\?", bind, sql)
        rows = run_psql(self.pg, text, zip(names, (str(a) for a in args)))
        return [tuple(number(v) for v in row) for row in rows]

    def one_time_password(self, login):
        out = subprocess.run([self.admin, "reset-password"] + self.target + ["--login", login], env=self.env,
                             check=True, stdout=subprocess.PIPE, text=True).stdout
        return re.search(r": (\S+)\s*$", out.splitlines()[0]).group(1)

    def stop(self):
        if self.proc:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
        if self.pg:
            subprocess.run([self.admin, "drop-roles", "--pg", self.pg], env=self.env, stdout=subprocess.DEVNULL)
            run_psql(self.server, "drop database if exists %s with (force)" % self.dbname)
            self.pg = None


class Browser:
    def __init__(self, site, shots):
        opts = webdriver.ChromeOptions()
        opts.binary_location = CHROMIUM
        for a in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                  "--window-size=1280,800", "--lang=zh-CN"):
            opts.add_argument(a)
        self.d = webdriver.Chrome(service=Service(DRIVER), options=opts)
        self.d.set_page_load_timeout(90)
        self.site = site
        self.shots = shots

    def go(self, path):
        self.d.get(self.site.base + path)

    def shot(self, name):
        """Saves the page at desktop and phone width (whole page height)."""
        if not self.shots:
            return
        for label, width, height in (("desktop", 1280, 800), ("phone", 390, 844)):
            self.d.set_window_size(width, height)
            time.sleep(0.2)
            full = self.d.execute_script("return document.documentElement.scrollHeight")
            self.d.set_window_size(width, max(height, min(full + 140, 4000)))
            time.sleep(0.2)
            self.d.save_screenshot(os.path.join(self.shots, "%s-%s.png" % (name, label)))
        self.d.set_window_size(1280, 800)

    def text(self):
        return self.d.find_element(By.TAG_NAME, "body").text

    def field(self, name):
        return self.d.find_element(By.NAME, name)

    def type(self, name, value):
        f = self.field(name)
        f.clear()
        f.send_keys(value)

    def mark_page(self):
        """Marks the page in view, so that wait_next_page can tell when another has replaced it."""
        self.d.execute_script("window.__zeltaOld = 1")

    def wait_next_page(self):
        """Waits until a new page has fully loaded. Asking the old page's nodes whether they are
        stale races with the navigation in chromedriver; a mark on the old window does not."""
        def arrived(d):
            try:
                return d.execute_script(
                    "return window.__zeltaOld === undefined && document.readyState === 'complete'")
            except WebDriverException:
                return False
        WebDriverWait(self.d, 60, poll_frequency=0.2).until(arrived)

    def submit_with(self, element):
        """Clicks a submit button and waits for the next page."""
        self.mark_page()
        element.click()
        self.wait_next_page()

    def press(self, value):
        self.submit_with(self.d.find_element(By.CSS_SELECTOR, "button[value='%s']" % value))

    def login(self, name, password):
        self.go("/login")
        self.type("name", name)
        self.type("password", password)
        self.submit_with(self.d.find_element(By.CSS_SELECTOR, "form[action='/login'] button"))

    def logout(self):
        self.submit_with(self.d.find_element(By.CSS_SELECTOR, "form[action='/logout'] button"))

    def quit(self):
        self.d.quit()


def walk(site, b):
    # A wrong password first.
    b.login("E0002", "wrong-password")
    check("登录失败：用户名或密码错误！" in b.text(), "a wrong password is refused with the desktop's text")
    b.shot("login")

    b.login("E0002", "123456")
    check(b.d.current_url.endswith("/worklist"), "E0002 lands on his worklist")
    check("截止日期" in b.text() and "待自评的考核表" in b.text(), "the worklist shows the deadline and his tables")
    b.shot("worklist")

    link = b.d.find_element(By.CSS_SELECTOR, "a[href^='/self?et=']")
    et = int(link.get_attribute("href").split("=")[-1])
    link.click()
    check("自评区域(打分)" in b.text(), "his table opens from the worklist")
    boxes = b.d.find_elements(By.CSS_SELECTOR, "input.score")
    check(len(boxes) >= 2, "the items have score boxes")

    # A score above the full score is refused as typed and by the server; the summary stays.
    full = boxes[0].get_attribute("data-full")
    boxes[0].clear()
    boxes[0].send_keys(str(float(full) + 1))
    check("bad" in boxes[0].get_attribute("class"), "a score above the full score is marked as it is typed")
    b.type("summary", "<script>alert('x')</script> 本季度完成了全部任务")
    b.d.execute_script("document.getElementById('selfForm').noValidate = true")
    b.press("save")
    check("评分必须在 0 到 %s 之间！" % full in b.text(), "the server refuses it with the desktop's text")
    check("本季度完成了全部任务" in b.field("summary").get_attribute("value"), "the typed summary is kept")

    for i, box in enumerate(b.d.find_elements(By.CSS_SELECTOR, "input.score")):
        box.clear()
        box.send_keys(str(80 + i % 10))
    b.press("save")
    check("保存成功！" in b.text(), "the scores and the summary are saved")
    check("<script>alert('x')</script>" in b.text(), "the summary shows as text, not as a script")
    b.shot("self")
    (flag,) = site.query("select ET_SelfFlag from ExamTable where ET_ID=?", et)[0]
    check(flag == 0, "saving does not submit")

    b.mark_page()
    b.d.find_element(By.CSS_SELECTOR, "button[value='submit']").click()
    alert = WebDriverWait(b.d, 60).until(expected_conditions.alert_is_present())
    check("确定提交本次自评吗?" in alert.text, "submitting asks first")
    alert.accept()
    b.wait_next_page()
    check("自评已提交！" in b.text(), "the self evaluation is submitted")
    (flag, total) = site.query("select ET_SelfFlag, ET_SelfSum from ExamTable where ET_ID=?", et)[0]
    check(flag != 0 and total > 0, "the table is submitted with its sum")
    b.shot("self-submitted")

    b.go("/password")
    b.shot("password")
    b.logout()
    check(b.d.current_url.endswith("/login"), "logout returns to the login")
    b.go("/worklist")
    check(b.d.current_url.endswith("/login"), "after logout the worklist needs a login again")
    return et


def confirm_and_wait(b, value):
    b.mark_page()
    b.d.find_element(By.CSS_SELECTOR, "button[value='%s']" % value).click()
    WebDriverWait(b.d, 60).until(expected_conditions.alert_is_present()).accept()
    b.wait_next_page()


def first_login(site, b, e_id, shot=None):
    """Logs in an employee who has only the administrator's one-time password; returns his own."""
    (login,) = site.query("select U_Name from UserTable where E_ID=?", e_id)[0]
    b.login(login, site.one_time_password(login))
    check(b.d.current_url.endswith("/password"), "%s must first choose a password of his own" % login)
    if shot:
        b.shot(shot)
    b.type("new", "Pass-1234")
    b.type("confirm", "Pass-1234")
    b.submit_with(b.d.find_element(By.CSS_SELECTOR, "form[action='/password'] button"))
    check("密码修改成功！" in b.text(), "%s changed his password" % login)
    return login


def evaluate(site, b, et):
    (main_man, eo) = site.query("select ET_AdminMan, EO_ID from ExamTable where ET_ID=?", et)[0]
    main_login = first_login(site, b, main_man, "password-forced")
    b.go("/worklist")
    b.d.find_element(By.CSS_SELECTOR, "a[href='/main?et=%d']" % et).click()
    check("主评区域(打分)" in b.text(), "the main evaluator opens the table from his worklist")
    for i, box in enumerate(b.d.find_elements(By.CSS_SELECTOR, "input.score[name^='s']")):
        box.clear()
        box.send_keys(str(85 + i % 5))
    b.type("adminIdea", "工作扎实，继续保持。")
    b.press("save")
    check("保存成功！" in b.text(), "the main scores are saved")

    # A performance note on the table.
    b.go("/notes?et=%d" % et)
    b.d.find_element(By.CSS_SELECTOR, "#addNote textarea[name='info']").send_keys("12月按时完成版本发布")
    b.submit_with(b.d.find_element(By.CSS_SELECTOR, "#addNote button[value='add']"))
    check("12月按时完成版本发布" in b.text(), "the main evaluator keeps a performance note")
    b.shot("notes")

    b.go("/main?et=%d" % et)
    confirm_and_wait(b, "audit")
    check("审核成功！" in b.text(), "the table is audited")
    b.shot("main")
    (flag, total) = site.query("select ET_AdminFlag, ET_Sum from ExamTable where ET_ID=?", et)[0]
    check(flag != 0 and total > 0, "the audit wrote the table's score")
    b.logout()

    # The final corrector of the object.
    (corrector,) = site.query("select EO_AdminMan from ExamObject where EO_ID=?", eo)[0]
    if corrector and corrector != main_man:
        first_login(site, b, corrector)
        b.go("/correct?eo=%d" % eo)
        check("最终修正区域" in b.text(), "the final corrector opens the object")
        b.type("adminEdit", "1")
        b.type("judge", "表现良好")
        b.shot("correct")
        b.press("save")
        check("保存成功！" in b.text(), "the final correction is saved")
        b.logout()

    b.login("E0002", "123456")
    b.go("/results")
    b.shot("results")
    b.d.find_element(By.CSS_SELECTOR, "a[href='/results/object?eo=%d']" % eo).click()
    (obj_sum,) = site.query("select EO_Sum from ExamObject where EO_ID=?", eo)[0]
    shown = b.d.find_element(By.XPATH, "//dt[text()='最终得分']/following-sibling::dd").text
    check(obj_sum > 0 and float(shown) == round(obj_sum, 1), "E0002 sees his object's score (%s)" % shown)
    check("12月按时完成版本发布" in b.text(), "and the note on his table")
    b.shot("results-object")
    b.go("/notes?et=%d" % et)
    b.submit_with(b.d.find_element(By.XPATH, "//section[contains(., '12月按时完成版本发布')]//button[@value='confirm']"))
    (checked,) = site.query("select PN_Check from PerNote where ET_ID=? and PN_Info=?", et, "12月按时完成版本发布")[0]
    check(checked != 0, "E0002 confirms the note")
    b.go("/payslip")
    check("实发合计" in b.text(), "E0002 reads his pay slip")
    b.shot("payslip")
    b.logout()

    # The main evaluator reopens the table.
    b.login(main_login, "Pass-1234")
    b.go("/main?et=%d" % et)
    confirm_and_wait(b, "reverse")
    check("反审核成功！" in b.text(), "the reverse audit reopens the table")
    (flag, total) = site.query("select ET_AdminFlag, ET_Sum from ExamTable where ET_ID=?", et)[0]
    check(flag == 0 and total == 0, "its score is cleared")
    (obj_sum,) = site.query("select EO_Sum from ExamObject where EO_ID=?", eo)[0]
    check(obj_sum == 0, "and so is the object's")
    b.logout()


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    if not (os.path.exists(CHROMIUM) and os.path.exists(DRIVER)):
        print("chromium or chromedriver is not installed: skipped")
        return SKIP
    shots = os.environ.get("ZELTA_SCREENSHOT_DIR")
    if shots:
        os.makedirs(shots, exist_ok=True)
    if os.environ.get("ZELTA_TEST_PG", "").strip() and not shutil.which("psql"):
        print("FAILED - ZELTA_TEST_PG is set but psql is not installed")
        return 1
    with tempfile.TemporaryDirectory() as workdir:
        site = None
        b = None
        try:
            site = Site(sys.argv[1], sys.argv[2], workdir)
            site.start()
            try:
                b = Browser(site, shots)
            except WebDriverException as e:
                print("the browser could not be started: skipped\n%s" % e)
                return SKIP
            et = walk(site, b)
            evaluate(site, b, et)
        except Failure as e:
            print("FAILED -", e)
            return 1
        finally:
            if b:
                b.quit()
            if site:
                site.stop()
    print("browser test passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
